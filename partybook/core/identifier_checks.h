#pragma once

#include <string_view>

// Check digits of the statutory identifiers of a water user. Texts are Windows-1251.
// A character that is not a digit where a digit is read makes the identifier invalid.
namespace partybook {

// Taxpayer number (ИНН). With a non-empty kind, "ЮЛ" requires 10 characters and any other
// kind 12; with an empty kind either length goes. 10 digits: one check digit; 12 digits:
// two. The number is taken as it stands (not trimmed).
bool innValid(std::string_view number, std::string_view kind);

// Statistics registration code (ОКПО), trimmed: empty is valid; otherwise the weighted
// sum 1·d1 + 2·d2 + ... of all digits but the last, mod 11 (10 counts as 0), must equal
// the last digit. Any length.
bool okpoValid(std::string_view code);

// State registration number (ОГРН), trimmed: empty is valid; 13 digits: the first 12 as a
// number mod 11, mod 10, equal the 13th; 15 digits: the first 14 mod 13, mod 10, equal the
// 15th. Other lengths are invalid.
bool ogrnValid(std::string_view number);

}  // namespace partybook
