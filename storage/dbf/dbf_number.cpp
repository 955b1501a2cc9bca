/*
 * Converts between doubles and the blank-padded decimal text of numeric fields. Formatting rounds
 * through std::to_chars in fixed notation and pads on the left. Parsing first tries a one-pass
 * reader for short plain decimals, then falls back to a grammar check followed by std::from_chars.
 */
#include "storage/dbf/dbf_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace storage {

std::optional<std::string> formatDbfNumber(double value, unsigned width, unsigned decimals,
                                           std::string* unaligned) {
    if (!std::isfinite(value)) {
        if (unaligned) {
            *unaligned = std::isnan(value) ? "nan" : "inf";
        }
        return std::nullopt;
    }
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::fixed, static_cast<int>(decimals));
    // A failed conversion leaves the text empty, which is then reported as not fitting.
    std::string text(digits, result.ec == std::errc{} ? result.ptr : digits);
    // a value that rounds to zero is written without a sign
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    if (unaligned) {
        *unaligned = text;
    }
    // For example, 3.14159 with width 6 and 2 decimals gives "3.14", padded to "  3.14"; with
    // width 3 it gives nothing.
    if (text.empty() || text.size() > width) {
        return std::nullopt;
    }
    return std::string(width - text.size(), ' ') + text;
}

namespace {

// The common form "[blanks][-]digits[.digits][blanks]" with at most 15 digits, in one
// pass: the digits make an exact integer and the power of ten is exact, so one division
// gives the correctly rounded value, the same as the general conversion. False for any
// other text, which then takes the general way.
bool parsePlainDecimal(std::string_view text, double& out) {
    // Exact powers of ten for up to 15 decimals, the most the digit limit lets through.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p == ' ') {
        ++p;
    }
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    int digits = 0;
    // Stays -1 until a point is seen, then counts the digits after it; a second point ends the
    // number.
    int decimals = -1;
    for (; p < end; ++p) {
        // The unsigned subtraction wraps for characters below '0', so one test rejects characters
        // on both sides of the digits.
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            decimals += decimals >= 0 ? 1 : 0;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    while (p < end && *p == ' ') {
        ++p;
    }
    // 15 digits keep the mantissa below 2^53, where a double holds every integer exactly. Blanks
    // only, or a sign alone, fail here and go the general way.
    if (p != end || digits == 0 || digits > 15) {
        return false;
    }
    double value = static_cast<double>(mantissa);
    if (decimals > 0) {
        value /= kPowers[decimals];
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace

std::optional<double> parseDbfNumber(std::string_view text) {
    double quick;
    if (parsePlainDecimal(text, quick)) {
        return quick;
    }
    std::size_t begin = 0;
    std::size_t end = text.size();
    // NUL bytes count as blanks here, unlike in the quick reader.
    while (begin < end && (text[begin] == ' ' || text[begin] == '\0')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\0')) {
        --end;
    }
    if (begin == end) {
        return 0.0;
    }
    // check the grammar first: from_chars alone would take "inf", "nan" and hex forms
    std::size_t i = begin;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    // The sign is applied afterwards because from_chars does not accept a leading '+'.
    const std::size_t numberBegin = i;
    std::size_t digitCount = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digitCount;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digitCount;
        }
    }
    if (digitCount == 0) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponentBegin = i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == exponentBegin) {
            return std::nullopt;
        }
    }
    if (i != end) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(text.data() + numberBegin, text.data() + end, value);
    if (result.ptr != text.data() + end && result.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    // A magnitude the double cannot hold, such as 1e400, gives nothing rather than infinity.
    if (result.ec == std::errc::result_out_of_range) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace storage
