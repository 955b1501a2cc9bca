#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whole numbers given as text on the command line and in the settings file.
namespace partybook {

// The number of a text of optional leading blanks, an optional sign and decimal digits
// that fits an int; nothing for any other text (empty, trailing blanks, letters ...).
std::optional<int> integerFromText(std::string_view text);

// The message that reports a text that is not a whole number, naming it.
std::string notIntegerMessage(std::string_view text);

}  // namespace partybook
