#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A process killed (SIGKILL) at a chosen system call, for tests of what a process dying in
// the middle of its work leaves behind (Linux): the program runs under a tracer that stops it
// as it enters each system call, counts the calls a test picks (every pwrite, every rename)
// and kills the process as it enters the n-th one, before the call is made. A test runs the
// same work killed at n = 1, 2, ... until the work runs to its end.
namespace storagetest {

inline bool isRenameCall(std::uint64_t call) {
    return
#ifdef SYS_rename
        call == SYS_rename ||
#endif
        call == SYS_renameat || call == SYS_renameat2;
}

inline bool isPositionedWriteCall(std::uint64_t call) {
    return call == SYS_pwrite64;
}

// Runs the program `words[0]` with the arguments that follow and the variables `vars` added to
// its environment, and kills it as it enters the `callNumber`-th system call that `counted`
// selects. Returns true when it was killed there; false when it ended before (its exit status
// in *status, -1 when a signal ended it).
inline bool runKilledAtCall(std::vector<std::string> words,
                            const std::vector<std::pair<std::string, std::string>>& vars,
                            const std::function<bool(std::uint64_t)>& counted, int callNumber,
                            int* status) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        for (const auto& [name, value] : vars) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // the leak check at exit traces the process itself, which a traced one cannot allow
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(words[0].c_str(), argv.data());
        ::_exit(127);
    }
    int wait = 0;
    ::waitpid(child, &wait, 0);  // stopped at the exec
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int calls = 0;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(signal));
        signal = 0;
        if (::waitpid(child, &wait, 0) != child) {
            *status = -1;
            return false;
        }
        if (WIFEXITED(wait) || WIFSIGNALED(wait)) {
            *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            return false;
        }
        if (!WIFSTOPPED(wait)) {
            continue;
        }
        if (WSTOPSIG(wait) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(wait);  // a signal of its own: handed on
            continue;
        }
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && counted(info.entry.nr) &&
            ++calls == callNumber) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
            return true;
        }
    }
}

}  // namespace storagetest
