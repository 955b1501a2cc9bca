#pragma once

#include <string>
#include <string_view>

// How a cell of the spreadsheet reads as text, the way the spreadsheet shows a value that
// has no format of its own. Texts are Windows-1251.
namespace partybook {

// A number: a whole number of up to 15 digits without decimal part or exponent
// (1234567894 reads "1234567894"); any other value with up to 15 significant digits, "."
// as decimal point and an exponent only when the figures do not fit (1.5, 1E+20).
std::string numberCellText(double value);

// A date "yyyy-mm-dd" (optionally followed by " hh:mm:ss") as "dd.mm.yyyy" (and the time);
// any other text stays as it is.
std::string dateCellText(std::string_view isoDate);

}  // namespace partybook
