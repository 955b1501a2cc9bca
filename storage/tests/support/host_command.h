#pragma once

#include <filesystem>
#include <string>

// Programs of the build machine that tests use as independent readers and writers (Python
// with openpyxl and xlwt, pdftotext). The Windows build's tests run under Wine, where such a
// program is still the build machine's own: it is started through Wine ("start /unix"), and
// the paths it is given are the machine's names of this process's files.
namespace storagetest {

// The build machine's name of a path of this process: under Wine the Unix path that Wine
// gives for it; elsewhere the path itself.
std::string hostPath(const std::string& path);
// The same for a path of the standard library (names outside the ANSI code page kept whole).
std::string hostPath(const std::filesystem::path& path);

// A path quoted for the shell: 'text', with every ' inside written as '\''.
std::string shellQuoted(const std::string& text);

// What a shell command printed (standard output and error together), and its exit status.
struct HostCommandResult {
    std::string output;
    int status = 0;
};

// Runs a command line of the build machine's shell (/bin/sh -c), names of files given as
// hostPath gives them.
HostCommandResult runHostCommand(const std::string& shellLine);

}  // namespace storagetest
