#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Several real processes in one test: the test program starts itself again to run one of
// its disabled tests (the child's part), and the two sides meet through files in a shared
// folder.
namespace storagetest {

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Starts this program as a child running the disabled test `suite`.DISABLED_`name`, with
// `vars` set in its environment. Returns the child's process id.
inline pid_t spawnChild(const std::string& suite, const std::string& name, const EnvVars& vars) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [k, v] : vars) {
            ::setenv(k.c_str(), v.c_str(), 1);
        }
        const std::string filter = "--gtest_filter=" + suite + ".DISABLED_" + name;
        ::execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(),
                "--gtest_brief=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The child's exit status; -1 when it did not exit by itself (killed by a signal).
inline int waitChild(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `path` exists; false when it did not appear within `limit`.
inline bool waitForFile(const std::string& path, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace storagetest
