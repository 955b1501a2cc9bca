/*
 * Formats spreadsheet cell values as the text the spreadsheet itself shows. Numbers are split into
 * exact whole values, printed as plain digits, and everything else, printed in general form with
 * 15 significant digits and an upper-case exponent. ISO dates are reordered to day.month.year,
 * with any trailing time kept.
 */
#include "partybook/core/cell_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace partybook {
namespace {

constexpr double kLargestPlainWhole = 1e15;  // 15 digits, as many as a double holds exactly
constexpr int kSignificantDigits = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string numberCellText(double value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    std::array<char, 64> buffer{};
    // Whole values below 1e15 fit int64 exactly, so 1234567894.0 prints "1234567894". Exactly 1e15
    // falls through to the general branch and reads "1E+15".
    if (value == std::trunc(value) && std::fabs(value) < kLargestPlainWhole) {
        const auto whole = static_cast<std::int64_t>(value);
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole).ptr;
        return std::string(buffer.data(), end);
    }
    // The general format picks fixed or exponent form and drops trailing zeros, so 0.1 + 0.2 at 15
    // digits reads "0.3".
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::general, kSignificantDigits)
                         .ptr;
    std::string text(buffer.data(), end);
    // to_chars writes "1e+20"; the spreadsheet shows "1E+20"
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

std::string dateCellText(std::string_view isoDate) {
    const bool date = isoDate.size() >= 10 && isoDate[4] == '-' && isoDate[7] == '-' &&
                      isDigit(isoDate[0]) && isDigit(isoDate[1]) && isDigit(isoDate[2]) &&
                      isDigit(isoDate[3]) && isDigit(isoDate[5]) && isDigit(isoDate[6]) &&
                      isDigit(isoDate[8]) && isDigit(isoDate[9]);
    // Only the digit-and-dash shape is checked, not the ranges, so "9999-99-99" becomes
    // "99.99.9999".
    if (!date) {
        return std::string(isoDate);
    }
    std::string text;
    text.append(isoDate.substr(8, 2)).append(".");
    text.append(isoDate.substr(5, 2)).append(".");
    text.append(isoDate.substr(0, 4));
    // Whatever follows the first ten characters is kept as is, so "yyyy-mm-dd hh:mm:ss" becomes
    // "dd.mm.yyyy hh:mm:ss".
    text.append(isoDate.substr(10));
    return text;
}

}  // namespace partybook
