#pragma once

#include <string>
#include <string_view>

// Fixed-column texts of the directories: padding, cutting, trimming, case and fields.
// Texts are Windows-1251 bytes; a "blank" is byte 32.
namespace toolkit {

// Exactly `width` characters: blanks added on the right, or the text cut after `width`
// characters. Empty for a width of 0 or less.
std::string PadRight(std::string_view text, int width);

// Exactly `width` characters, the text centred with blanks; when the room left is odd the
// extra blank goes to the right.
std::string PadCentre(std::string_view text, int width);

// The text without the characters with codes up to 32 at both ends.
std::string TrimText(std::string_view text);

// The text `count` times in a row; empty for a count of 0 or less.
std::string RepeatText(std::string_view text, int count);

// Latin a-z and Cyrillic а-я turned into capitals; "ё" and everything else stay.
std::string UpperCyr(std::string_view text);

// Field `number` (from 1) of the text split at `separator`, untrimmed, or an empty text.
// A trailing separator ends the last field without opening a new one.
std::string FieldOf(std::string_view text, int number, char separator);

}  // namespace toolkit
