#pragma once

#include <string>
#include <vector>

namespace toolkit {

// The command-line arguments after the program's name, turned from the operating system's
// UTF-8 into Windows-1251.
std::vector<std::string> programArguments(int argc, const char* const* argv);

}  // namespace toolkit
