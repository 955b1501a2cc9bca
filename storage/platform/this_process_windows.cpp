/*
 * Answers the process queries through the wide Windows calls and turns their UTF-16 paths into
 * Windows-1251 with narrowPath.
 */
#include "storage/platform/this_process.h"

#include <windows.h>

#include <vector>

#include "storage/platform/windows_api.h"

namespace storage::platform {

std::string currentFolder() {
    // Asked with no buffer, the call returns the length needed, terminator included.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buffer(size + 1);
    const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    // A result not smaller than the buffer means the folder grew between the two calls, and it is
    // treated like a failure.
    if (got == 0 || got >= buffer.size()) {
        return {};
    }
    std::string folder = narrowPath(std::wstring(buffer.data(), got));
    if (folder.back() != '\\' && folder.back() != '/') {
        folder += '\\';
    }
    return folder;
}

std::string programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD got =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) {
            return {};
        }
        // A result equal to the buffer size means the name was cut short, so the buffer doubles
        // and the call is repeated.
        if (got < buffer.size()) {
            const std::string path = narrowPath(std::wstring(buffer.data(), got));
            // Cut at the last separator of either kind.
            return path.substr(0, path.find_last_of("\\/"));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::uint64_t processId() {
    return ::GetCurrentProcessId();
}

}  // namespace storage::platform
