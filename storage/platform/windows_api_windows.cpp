/*
 * Converts paths one character at a time between Windows-1251 and UTF-16 through the code-page
 * functions, and turns a Windows error code into a thrown DbfError. kindOf chooses the error's
 * kind from the operation and the code. raiseWindowsError chooses the message, records the path
 * and the code in the context, and throws.
 */
#include "storage/platform/windows_api.h"

#include <windows.h>

#include "storage/text/code_page.h"

namespace storage::platform {

std::wstring widePath(const std::string& path) {
    std::wstring wide;
    // One UTF-16 unit goes in per byte, so the length is known in advance.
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

namespace {

// These operations act on a named path, where a missing or refused path is reported as NotFound or
// Access rather than Io.
bool namesAFile(OsOperation operation) {
    return operation == OsOperation::Open || operation == OsOperation::Create ||
           operation == OsOperation::Rename || operation == OsOperation::Remove;
}

DbfErrorKind kindOf(OsOperation operation, unsigned long windowsError) {
    const bool busy =
        windowsError == ERROR_LOCK_VIOLATION || windowsError == ERROR_SHARING_VIOLATION;
    // A failed Lock is always LockConflict or Io. An open refused for a sharing or lock violation
    // is LockConflict too, while any other open error goes on to the file-name table.
    if (operation == OsOperation::Lock || (operation == OsOperation::Open && busy)) {
        return busy ? DbfErrorKind::LockConflict : DbfErrorKind::Io;
    }
    if (namesAFile(operation)) {
        switch (windowsError) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME:
                return DbfErrorKind::NotFound;
            case ERROR_ACCESS_DENIED:
            case ERROR_WRITE_PROTECT:
                return DbfErrorKind::Access;
            default:
                break;
        }
    }
    return DbfErrorKind::Io;
}

}  // namespace

void raiseWindowsError(OsOperation operation, std::string_view pattern, const std::string& path,
                       unsigned long windowsError) {
    DbfErrorContext context;
    context.file = path;
    context.systemError = static_cast<int>(windowsError);
    const bool readOnly = windowsError == ERROR_WRITE_PROTECT &&
                          (operation == OsOperation::Open || operation == OsOperation::Create);
    // an open refused because another program holds the file in a mode that excludes ours
    const bool inUse = operation == OsOperation::Open && (windowsError == ERROR_SHARING_VIOLATION ||
                                                          windowsError == ERROR_LOCK_VIOLATION);
    // A write-protected open or create wins over a busy open, which wins over the caller's
    // pattern.
    const std::string_view message = readOnly ? kReadOnlyFileSystem : inUse ? kFileInUse : pattern;
    throw DbfError(kindOf(operation, windowsError), formatMessage(message, {path}),
                   std::move(context));
}

}  // namespace storage::platform
