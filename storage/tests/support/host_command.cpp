#include "host_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "temp_folder.h"
#else
#include <sys/wait.h>
#endif

namespace storagetest {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

#ifdef _WIN32

std::string hostPath(const std::filesystem::path& path) {
    // Wine's own export: the Unix name of a Windows path, allocated on the process heap.
    using UnixFileName = char*(__cdecl*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        return path.string();  // not under Wine
    }
    char* unixName = unixFileName(path.wstring().c_str());
    if (unixName == nullptr) {
        throw std::runtime_error("Wine has no Unix name for " + path.string());
    }
    std::string result(unixName);
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    return result;
}

std::string hostPath(const std::string& path) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(wide.empty() ? 0 : wide.size() - 1);
    return hostPath(std::filesystem::path(wide));
}

HostCommandResult runHostCommand(const std::string& shellLine) {
    // "start /unix" gives back neither the output nor the exit status, and passes no
    // quoted argument whole: the command goes to the shell as a script file, which writes
    // both to files of a temporary folder.
    TempFolder folder("host-command");
    const std::string script = folder.file("command.sh");
    const std::string output = folder.file("output.txt");
    const std::string status = folder.file("status.txt");
    const std::string written = status + ".part";
    std::ofstream(script, std::ios::binary)
        << shellLine << " >" << shellQuoted(hostPath(output)) << " 2>&1\necho $? >"
        << shellQuoted(hostPath(written)) << "\nmv " << shellQuoted(hostPath(written)) << " "
        << shellQuoted(hostPath(status)) << "\n";
    // "/wait" does not wait for a Unix program: the status file, renamed into place last, says
    // when it ended.
    const std::string command = "start /unix /bin/sh " + hostPath(script);
    std::system(command.c_str());
    HostCommandResult result;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(status) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream statusFile(status);
    if (!(statusFile >> result.status)) {
        throw std::runtime_error("cannot run " + shellLine);
    }
    std::ostringstream text;
    text << std::ifstream(output, std::ios::binary).rdbuf();
    result.output = text.str();
    return result;
}

#else

std::string hostPath(const std::filesystem::path& path) {
    return path.string();
}

std::string hostPath(const std::string& path) {
    return path;
}

HostCommandResult runHostCommand(const std::string& shellLine) {
    FILE* pipe = ::popen((shellLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + shellLine);
    }
    HostCommandResult result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

#endif

}  // namespace storagetest
