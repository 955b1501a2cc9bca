#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "storage/platform/os_file.h"

// One of the programs in a process of its own, as the calling program starts it: on the
// offscreen platform, in the test's working folder, ended with the test process should the
// test die first (so no program outlives the test run holding its output).
namespace programtest {

inline pid_t startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The process's exit status as waitpid gives it, or nothing when it has not ended within
// `limit` (it is then killed).
inline std::optional<int> endOf(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// Kills and reaps the program should the test leave before it ended (a failed assertion).
struct EndedWithTheTest {
    pid_t pid;
    bool reaped = false;
    ~EndedWithTheTest() {
        if (!reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Whether the running process has `path` open, read from its descriptors: unlike a try of
// an exclusive open, the look never stands in the way of the program's own open.
inline bool hasOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    const auto wanted = std::filesystem::canonical(path, error);
    if (error) {
        return false;
    }
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == wanted) {
            return true;
        }
    }
    return false;
}

// Whether any other open of the table exists: for after the program ended.
inline bool heldElsewhere(const std::string& table) {
    storage::platform::OsFile file = storage::platform::OsFile::openExisting(table, true);
    return !file.tryClaimOpenMode(storage::platform::OpenShare::Exclusive);
}

}  // namespace programtest
