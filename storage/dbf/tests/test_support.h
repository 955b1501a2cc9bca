#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <string>

#include "storage/tests/support/error_of.h"
#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"

// Helpers of the table engine's tests: the shared temporary folder and whole-file reads and
// writes, and running programs.
namespace dbftest {

using TempDir = storagetest::TempFolder;
using storagetest::errorOf;
using storagetest::readFile;
using storagetest::readText;
using storagetest::writeFile;
using storagetest::writeText;

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command line (arguments quoted by the caller), capturing both streams.
inline RunResult run(const std::string& command, const TempDir& dir) {
    const std::string out = dir.file("run.out");
    const std::string err = dir.file("run.err");
    const int raw = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    RunResult result;
#ifdef _WIN32
    result.status = raw;  // the exit code of the command interpreter
#else
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    result.out = readText(out);
    result.err = readText(err);
    return result;
}

inline std::string quoted(const std::string& word) {
    return "'" + word + "'";
}

}  // namespace dbftest
