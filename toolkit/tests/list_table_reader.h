#pragma once

#include <stdio.h>

#include <array>
#include <stdexcept>
#include <string>

// Reads a file written by the list export back through an independent reader (Python's
// csv module or openpyxl, read_list_table.py, run by Debian's interpreter, which carries
// python3-openpyxl): one line per row, cells separated by a tab.
namespace toolkit::test_support {

inline std::string ReadListTable(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 '" WD_SOURCE_DIR "/toolkit/tests/read_list_table.py' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    if (status != 0) {
        throw std::runtime_error("the reader failed on " + path + ": " + out);
    }
    return out;
}

}  // namespace toolkit::test_support
