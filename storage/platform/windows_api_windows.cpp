#include "storage/platform/windows_api.h"

#include <windows.h>

#include "storage/platform/os_file.h"
#include "storage/text/code_page.h"

namespace storage::platform {

std::wstring widePath(const std::string& path) {
    std::wstring wide;
    wide.reserve(path.size());
    for (const char c : path) {
        // every character of code page 1251 lies in the Basic Multilingual Plane
        wide += static_cast<wchar_t>(text::cp1251ToCodePoint(c));
    }
    return wide;
}

std::string narrowPath(const std::wstring& path) {
    std::string narrow;
    narrow.reserve(path.size());
    for (const wchar_t c : path) {
        narrow += text::codePointToCp1251(static_cast<char32_t>(c)).value_or('?');
    }
    return narrow;
}

void raiseWindowsError(std::string_view pattern, const std::string& path,
                       unsigned long windowsError) {
    DbfErrorKind kind = DbfErrorKind::Io;
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            kind = DbfErrorKind::NotFound;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            kind = DbfErrorKind::Access;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            kind = DbfErrorKind::LockConflict;
            break;
        default:
            break;
    }
    DbfErrorContext context;
    context.file = path;
    context.systemError = static_cast<int>(windowsError);
    throw DbfError(kind, formatMessage(pattern, {path}), std::move(context));
}

}  // namespace storage::platform
