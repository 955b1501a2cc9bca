#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "storage/dbf/tests/test_support.h"

// Running dbftool in the tests: a command line through the shell, a process started in
// the background, and the record numbers of its tab-separated output.
namespace dbftooltest {

inline const std::string kTool = std::string(WD_BINARY_DIR) + "/tools/dbftool/dbftool";

// dbftool with `arguments` (quoted by the caller), in `dir`.
inline dbftest::RunResult tool(const std::string& arguments, const dbftest::TempDir& dir) {
    return dbftest::run(kTool + " " + arguments, dir);
}

// dbftool with `arguments` started in the background, standard output and error into
// `log`; wait for it with finish().
inline pid_t start(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<std::string> words{kTool};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a process started by start(); -1 when it did not exit normally.
inline int finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first column of each line (the record number of dump's lines).
inline std::vector<std::uint32_t> recordsOf(const std::string& dump) {
    std::vector<std::uint32_t> records;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        records.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(0, line.find('\t')))));
    }
    return records;
}

inline std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

}  // namespace dbftooltest
