#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <map>
#include <mutex>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

// Several real processes in one test: the test program starts itself again to run one of
// its disabled tests (the child's part), and the two sides meet through files in a shared
// folder. On POSIX systems the child is a fork that executes the program anew; on Windows
// it is a process of its own (CreateProcessW) with the same program, the same environment
// and the child's variables added.
namespace storagetest {

using EnvVars = std::vector<std::pair<std::string, std::string>>;

#ifdef _WIN32

using ChildId = int;

namespace detail {

// The handles of the children started and not yet waited for, by process id: a child's
// exit code stays readable through its handle after it ended.
inline std::map<ChildId, HANDLE>& children() {
    static std::map<ChildId, HANDLE> handles;
    return handles;
}

inline std::mutex& childrenMutex() {
    static std::mutex mutex;
    return mutex;
}

inline std::wstring widen(const std::string& text) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// This process's environment with `vars` set, as the block CreateProcessW takes.
inline std::wstring environmentWith(const EnvVars& vars) {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : vars) {
        const std::wstring prefix = widen(name) + L"=";
        std::erase_if(entries, [&](const std::wstring& e) { return e.rfind(prefix, 0) == 0; });
        entries.push_back(prefix + widen(value));
    }
    std::wstring result;
    for (const std::wstring& entry : entries) {
        result += entry;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

}  // namespace detail

// Starts this program as a child running the disabled test `suite`.DISABLED_`name`, with
// `vars` set in its environment. Returns the child's process id; -1 when it did not start.
inline ChildId spawnChild(const std::string& suite, const std::string& name, const EnvVars& vars) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) +
                               L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                               detail::widen(suite + ".DISABLED_" + name) + L" --gtest_brief=1";
    std::wstring environment = detail::environmentWith(vars);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                          &process)) {
        return -1;
    }
    ::CloseHandle(process.hThread);
    const auto id = static_cast<ChildId>(process.dwProcessId);
    const std::lock_guard<std::mutex> guard(detail::childrenMutex());
    detail::children()[id] = process.hProcess;
    return id;
}

// The child's exit code; -1 when it was not started here.
inline int waitChild(ChildId id) {
    HANDLE handle = nullptr;
    {
        const std::lock_guard<std::mutex> guard(detail::childrenMutex());
        const auto found = detail::children().find(id);
        if (found == detail::children().end()) {
            return -1;
        }
        handle = found->second;
        detail::children().erase(found);
    }
    ::WaitForSingleObject(handle, INFINITE);
    DWORD code = 0;
    const bool known = ::GetExitCodeProcess(handle, &code);
    ::CloseHandle(handle);
    return known ? static_cast<int>(code) : -1;
}

#else

using ChildId = pid_t;

// Starts this program as a child running the disabled test `suite`.DISABLED_`name`, with
// `vars` set in its environment. Returns the child's process id.
inline ChildId spawnChild(const std::string& suite, const std::string& name, const EnvVars& vars) {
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
inline int waitChild(ChildId pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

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

// The text another process left in `path`: waits until the file exists and can be read with
// something in it, since on Windows (and under Wine) a file just renamed into place may
// for a moment refuse the open; "" when nothing came within `limit`.
inline std::string waitForText(const std::string& path, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!text.empty() || std::chrono::steady_clock::now() > until) {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace storagetest
