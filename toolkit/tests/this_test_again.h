#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace toolkit::test_support {

// Starts this test program again, in a process of its own, for the one (disabled) test
// `name` ("Suite.DISABLED_Test"), with the environment variable `variable` set to `value`:
// another workstation doing its part on the same files. Returns the process's id.
inline pid_t startThisTestAgain(const std::string& name, const char* variable,
                                const std::string& value) {
    const std::string filter = "--gtest_filter=" + name;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(variable, value.c_str(), 1);
        const char* argv[] = {"test", "--gtest_also_run_disabled_tests", filter.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    return pid;
}

// The exit status of a process startThisTestAgain started (-1 when killed).
inline int waitForThisTest(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// startThisTestAgain, waiting for the process to end: its exit status.
inline int runThisTestAgain(const std::string& name, const char* variable,
                            const std::string& value) {
    return waitForThisTest(startThisTestAgain(name, variable, value));
}

}  // namespace toolkit::test_support
