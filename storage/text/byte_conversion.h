#pragma once

#include <array>
#include <string>

// The operating system's own converter between code pages, asked once for every byte value
// (iconv on POSIX systems, MultiByteToWideChar / WideCharToMultiByte on Windows); code_page.cpp
// builds its tables from the answers.
namespace storage::text {

enum class CodePage { Dos866, Windows1251, Utf8 };

// What each of the 256 byte values of the single-byte code page `from` becomes in `to`; an
// empty string where `to` has no equivalent (or `from` no character) for that byte.
std::array<std::string, 256> convertEachByte(CodePage from, CodePage to);

}  // namespace storage::text
