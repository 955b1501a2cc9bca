#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/tests/support/host_command.h"

// Reads a file written by the list export back through an independent reader (Python's
// csv module or openpyxl, read_list_table.py, run by Debian's interpreter, which carries
// python3-openpyxl): one line per row, cells separated by a tab.
namespace toolkit::test_support {

// The standard output (and error) of a shell command of the build machine, and its exit
// status (also from the Windows build's tests under Wine: storage/tests/support/host_command.h).
struct CommandResult {
    std::string output;
    int status;
};

inline CommandResult runCommand(const std::string& command) {
    const storagetest::HostCommandResult result = storagetest::runHostCommand(command);
    return {result.output, result.status};
}

inline std::string readListTable(const std::string& path) {
    const CommandResult result =
        runCommand("/usr/bin/python3 '" WD_SOURCE_DIR "/toolkit/tests/read_list_table.py' " +
                   storagetest::shellQuoted(storagetest::hostPath(path)));
    if (result.status != 0) {
        throw std::runtime_error("the reader failed on " + path + ": " + result.output);
    }
    return result.output;
}

// The first two cells of each line readListTable gives, still separated by a tab.
inline std::vector<std::string> readListFirstTwoCells(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream table(readListTable(path));
    for (std::string line; std::getline(table, line);) {
        lines.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    }
    return lines;
}

}  // namespace toolkit::test_support
