#pragma once

#include <string>
#include <string_view>

// Numbers as the directory tables and lists write them: "." as decimal point, no thousands
// separators, never through the C locale of the process.
namespace toolkit {

// How NumberToText writes a number that is exactly 0.
enum class ZeroStyle {
    Digits = 0,  // the formatted zero
    Blank = 1,   // `width` blanks
    Dash = 2,    // " -" centred in `width` characters
};

// The number of the text: "," counts as ".", blanks are dropped, an empty text is 0. On a
// format error shows "Неверный формат числа " + the cleaned text as an error and gives 0.
double NumberFromText(std::string_view text);

// Fixed-point text with `decimals` decimals (rounded), right-aligned in `width` characters;
// a number that needs more room keeps all its characters.
std::string NumberToText(double number, int width, int decimals, ZeroStyle zeroStyle);
std::string NumberToText(double number, int width, int decimals, int zeroStyle);

// NumberToText with ZeroStyle::Digits and each blank among the first `width` characters
// turned into "0": 3 in width 2 gives "03".
std::string NumberToDigits(double number, int width, int decimals);

}  // namespace toolkit
