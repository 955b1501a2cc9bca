#pragma once

#include <optional>
#include <string>
#include <string_view>

// Code pages of the system's texts. In memory every text is Windows-1251 (code page
// 1251); tables may store DOS Cyrillic (code page 866); the operating system and Qt speak
// UTF-8. The 866 <-> 1251 tables are built once from the operating system's converter
// (byte_conversion.h). A Windows
// character that DOS Cyrillic lacks is stored as its stand-in (dos_stand_ins.h: « » as ",
// – — as -); a character with neither an equivalent nor a stand-in becomes "?". No byte
// sequence makes any of these fail.
//
// Every text written to a DOS Cyrillic table goes through cp1251ToCp866 (field values and the
// keys a Find looks for); index keys are built from the stored bytes, so a key and the stored
// text always agree.
namespace storage::text {

std::string cp866ToCp1251(std::string_view text);
std::string cp1251ToCp866(std::string_view text);

// In-place forms for record buffers (same length in and out).
void cp866ToCp1251InPlace(char* data, std::size_t length);
void cp1251ToCp866InPlace(char* data, std::size_t length);

std::string cp1251ToUtf8(std::string_view text);
// A character outside code page 1251 becomes its stand-in (windows_stand_ins.h: the
// non-breaking hyphen and the minus sign as -, the modifier apostrophe as '), and "?" when
// it has none; so does an invalid UTF-8 sequence.
std::string utf8ToCp1251(std::string_view text);

// One character: the Unicode code point of a Windows-1251 byte ("?" for the unused byte
// 0x98), and the byte of a code point when code page 1251 has that character.
char32_t cp1251ToCodePoint(char c);
std::optional<char> codePointToCp1251(char32_t codePoint);
// The byte of the code point, else of its stand-in, else "?" (as utf8ToCp1251 does).
char codePointToCp1251OrStandIn(char32_t codePoint);

}  // namespace storage::text
