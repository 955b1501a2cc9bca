#include "storage/platform/file_names.h"

#include <windows.h>

#include "storage/platform/windows_api.h"

// On Windows the file system itself matches names without regard to letter case, Cyrillic
// included: a path is opened as given. Only findExisting asks for the spelling on disk, one
// component after the other, as the callers that show or compare names expect.
namespace storage::platform {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The length of the part of `path` that names no entry of a folder: a drive ("C:", "C:\"),
// a share ("\\server\share\"), a root separator, or nothing.
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i) {
            if (isSeparator(path[i]) && ++separators == 2) {
                return i + 1;
            }
        }
        return path.size();
    }
    if (path.size() >= 2 && path[1] == ':') {
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

// The name of the entry `prefix` + `name` as spelled on disk; `name` itself for "." and "..".
std::optional<std::string> spelledOnDisk(const std::string& prefix, const std::string& name) {
    if (name == "." || name == "..") {
        return name;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(widePath(prefix + name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    ::FindClose(search);
    return narrowPath(found.cFileName);
}

}  // namespace

std::optional<std::string> findExisting(const std::string& path) {
    if (path.empty() || ::GetFileAttributesW(widePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    const std::size_t root = rootLength(path);
    std::string result = path.substr(0, root);
    std::size_t start = root;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) {
            ++end;
        }
        if (end > start) {
            const auto name = spelledOnDisk(result, path.substr(start, end - start));
            if (!name) {
                return std::nullopt;
            }
            result += *name;
        }
        if (end < path.size()) {
            result += path[end];  // the separator as given
        }
        start = end + 1;
    }
    return result;
}

std::string osPath(const std::string& path) {
    // The narrow calls of the C and C++ libraries (fopen, std::ifstream, std::filesystem
    // from a std::string) take the process's ANSI code page, which is code page 1251 on a
    // Russian Windows; any other is converted to.
    const std::wstring wide = widePath(path);
    if (wide.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

bool exists(const std::string& path) {
    return ::GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES && !path.empty();
}

}  // namespace storage::platform
