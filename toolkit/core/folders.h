#pragma once

#include <string>

// Folders as both programs use them. "\" of the offices' paths is the platform's directory
// separator: "/" here. Paths are Windows-1251 in memory.
namespace toolkit {

inline constexpr char kDirectorySeparator = '/';

// The process's current directory without a trailing separator (so the root folder gives
// an empty text, and "folder + separator + name" still names a file in it).
std::string workingDirectory();

// The folder with a trailing separator; an empty folder stays empty (the current folder).
std::string withTrailingSeparator(std::string folder);

}  // namespace toolkit
