#pragma once

#include <string>
#include <string_view>

// Texts for the interfaces that speak UTF-16 (ODBC's wide calls), to and from the
// Windows-1251 texts the system keeps in memory.
namespace toolkit {

// A character outside code page 1251 becomes its stand-in (storage/text/windows_stand_ins.h:
// the non-breaking hyphen and the minus sign as -), else "?", as does a surrogate without
// its partner.
std::string utf16ToCp1251(std::u16string_view text);

std::u16string cp1251ToUtf16(std::string_view text);

}  // namespace toolkit
