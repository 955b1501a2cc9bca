/*
 * Reads and writes decimal text without the C locale. NumberFromText cleans the text, checks it
 * against a strict grammar, parses it with std::from_chars and reports any failure through
 * ui().showError. NumberToText handles the zero styles, then fixedText builds the digits by hand
 * from a 15-digit scientific form, and the result is padded on the left.
 */
#include "toolkit/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

// Optional sign, digits with at most one ".", at least one digit, then optionally "E" or
// "e" with an optional sign and at least one digit. Nothing else (no "inf", no hex).
bool isDecimalNumber(std::string_view text) {
    std::size_t pos = 0;
    // Moves `at` past a run of ASCII digits and returns how many it passed.
    const auto digitsFrom = [&text](std::size_t& at) {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    std::size_t digits = digitsFrom(pos);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        digits += digitsFrom(pos);
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "+"
    // fail.
    if (digits == 0) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        if (digitsFrom(pos) == 0) {
            return false;
        }
    }
    // Anything left over, such as a blank, a second point or the "x" of "1e5x", fails.
    return pos == text.size();
}

// The text with its leading "+" dropped, which std::from_chars does not take.
std::string_view withoutPlus(std::string_view text) {
    return !text.empty() && text.front() == '+' ? text.substr(1) : text;
}

// The number in fixed-point notation with `decimals` decimals: first taken to 15
// significant digits, then rounded half away from zero, so that 2.345 gives "2.35" and not
// the "2.34" of its binary value. A result of zero carries no sign.
std::string fixedText(double number, int decimals) {
    char buffer[64];
    // Infinity and NaN are written as std::to_chars gives them, and `decimals` is not applied.
    if (!std::isfinite(number)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return std::string(buffer, result.ptr);
    }
    // "d.dddddddddddddde+XX": 15 significant digits and the power of ten of the first
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number),
                                      std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    const std::string_view exponentText = withoutPlus(text.substr(e + 1));
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Trace for 9.996 with 2 decimals: digits "999600000000000", exponent 0, point 1, keep 3. The
    // fourth digit 6 rounds up, the three 9s turn to 0s, a leading 1 is inserted and point becomes
    // 2, giving "10.00".
    int point = exponent + 1;     // digits before the decimal point
    int keep = point + decimals;  // digits that stay
    // Here the first significant digit lies at least two places past the last decimal, so nothing
    // can round up: 0.0004 with 2 decimals gives "0.00".
    if (keep < 0) {
        digits.clear();
        keep = 0;
        point = -decimals;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        int i = keep - 1;
        for (; roundUp && i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
            digits[static_cast<std::size_t>(i)] = '0';
        }
        if (roundUp && i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else if (roundUp) {
            digits.insert(0, 1, '1');
            ++point;
        }
    } else {
        // When more digits are wanted than the 15 held, zeros fill in: 1e20 gives twenty zeros
        // after the 1.
        digits.resize(static_cast<std::size_t>(keep), '0');
    }

    std::string integer = point > 0 ? digits.substr(0, static_cast<std::size_t>(point)) : "0";
    // A negative point means zeros between the decimal point and the first kept digit: 0.006 with
    // 2 decimals rounds to digits "1" with point -1, giving fraction "01".
    std::string fraction = point >= 0 ? digits.substr(static_cast<std::size_t>(point))
                                      : std::string(static_cast<std::size_t>(-point), '0') + digits;
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    std::string out;
    // A value that rounded to zero, such as -0.001 with 2 decimals, gets no minus sign.
    if (std::signbit(number) && digits.find_first_not_of('0') != std::string::npos) {
        out += '-';
    }
    out += integer;
    if (decimals > 0) {
        out += '.' + fraction;
    }
    return out;
}

}  // namespace

double NumberFromText(std::string_view text) {
    std::string cleaned;
    // Empty text is read as "0"; blanks anywhere are dropped and each comma becomes a point, so "1
    // 234,5" gives 1234.5.
    for (const char c : text.empty() ? std::string_view("0") : text) {
        if (c == ',') {
            cleaned += '.';
        } else if (c != ' ') {
            cleaned += c;
        }
    }
    double value = 0;
    if (isDecimalNumber(cleaned)) {
        const std::string_view digits = withoutPlus(cleaned);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                  value, std::chars_format::general);
        // from_chars can still fail on range, as with "1e999", which then takes the error path.
        if (error == std::errc() && end == digits.data() + digits.size()) {
            return value;
        }
    }
    // The message shows the cleaned text, not the text as typed.
    ui().showError(cp1251("Неверный формат числа ") + cleaned);
    return 0;
}

std::string NumberToText(double number, int width, int decimals, ZeroStyle zeroStyle) {
    // Minus zero also compares equal to 0 here.
    if (number == 0) {
        if (zeroStyle == ZeroStyle::Blank) {
            return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
        }
        if (zeroStyle == ZeroStyle::Dash) {
            return PadCentre(" -", width);
        }
    }
    std::string text = fixedText(number, std::clamp(decimals, 0, 60));
    // A text already wider than `width` is kept whole, never cut.
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

// Values other than 1 and 2 fail both zero tests and so act as Digits.
std::string NumberToText(double number, int width, int decimals, int zeroStyle) {
    return NumberToText(number, width, decimals, static_cast<ZeroStyle>(zeroStyle));
}

std::string NumberToDigits(double number, int width, int decimals) {
    std::string text = NumberToText(number, width, decimals, ZeroStyle::Digits);
    // The limit keeps the loop inside the text and makes it do nothing for a width of 0 or less.
    const std::size_t limit = std::min(text.size(), static_cast<std::size_t>(std::max(width, 0)));
    for (std::size_t i = 0; i < limit; ++i) {
        if (text[i] == ' ') {
            text[i] = '0';
        }
    }
    return text;
}

}  // namespace toolkit
