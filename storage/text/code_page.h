#pragma once

#include <string>
#include <string_view>

// Code pages of the system's texts. In memory every text is Windows-1251 (code page
// 1251); tables may store DOS Cyrillic (code page 866); the operating system and Qt speak
// UTF-8. The 866 <-> 1251 tables are built once from the C library's iconv. A character
// with no equivalent becomes "?"; no byte sequence makes any of these fail.
namespace storage::text {

std::string cp866ToCp1251(std::string_view text);
std::string cp1251ToCp866(std::string_view text);

// In-place forms for record buffers (same length in and out).
void cp866ToCp1251InPlace(char* data, std::size_t length);
void cp1251ToCp866InPlace(char* data, std::size_t length);

std::string cp1251ToUtf8(std::string_view text);
// Invalid UTF-8 sequences and characters outside code page 1251 become "?".
std::string utf8ToCp1251(std::string_view text);

}  // namespace storage::text
