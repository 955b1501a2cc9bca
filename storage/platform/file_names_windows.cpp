#include "storage/platform/file_names.h"

#include <windows.h>

#include "storage/platform/windows_api.h"

// On Windows the file system itself matches names without regard to letter case, Cyrillic
// included: a path is looked up as given, and an existing file keeps the spelling it has on
// disk whatever spelling opens it.
namespace storage::platform {

std::optional<std::string> findExisting(const std::string& path) {
    if (path.empty() || ::GetFileAttributesW(widePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return path;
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
    return findExisting(path).has_value();
}

}  // namespace storage::platform
