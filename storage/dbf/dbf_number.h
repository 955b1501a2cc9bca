#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text form of numbers in N and F fields: ASCII, right-aligned, "." as the decimal
// point whatever the locale, exactly `decimals` digits after it (no point when 0), "-"
// before negative values, a single "0" before the point of a value below 1 ("0.500").
namespace storage {

// The value rounded to `decimals` places and right-aligned in `width` characters, or
// nothing when it does not fit (or is not finite). `unaligned` receives the number
// without padding either way, for messages.
std::optional<std::string> formatDbfNumber(double value, unsigned width, unsigned decimals,
                                           std::string* unaligned = nullptr);

// Reads a field's text: leading and trailing blanks are ignored, an empty text is 0;
// otherwise an optional sign, digits, an optional "." with digits, an optional exponent.
// Nothing when the text is not such a number.
std::optional<double> parseDbfNumber(std::string_view text);

}  // namespace storage
