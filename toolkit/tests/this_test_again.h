#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace toolkit::test_support {

// Runs this test program again, in a process of its own, for the one (disabled) test `name`
// ("Suite.DISABLED_Test"), with the environment variable `variable` set to `value`: another
// workstation doing its part on the same files. The process's exit status (-1 when killed).
inline int runThisTestAgain(const std::string& name, const char* variable,
                            const std::string& value) {
    const std::string filter = "--gtest_filter=" + name;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(variable, value.c_str(), 1);
        const char* argv[] = {"test", "--gtest_also_run_disabled_tests", filter.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace toolkit::test_support
