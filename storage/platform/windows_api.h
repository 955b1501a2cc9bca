#pragma once

#include <string>
#include <string_view>

#include "storage/platform/platform_errors.h"

// What the Windows implementation files of this folder share: the one boundary where a
// Windows-1251 path becomes the UTF-16 path of the wide Windows calls, and the one place
// where an error code of Windows (GetLastError) becomes an engine error. Used by the
// *_windows.cpp files only.
namespace storage::platform {

// `path` (Windows-1251, "/" or "\" as separators) as UTF-16 for CreateFileW and the others.
std::wstring widePath(const std::string& path);

// `path` back from UTF-16 to Windows-1251 ("?" for what code page 1251 lacks).
std::string narrowPath(const std::wstring& path);

// raiseOsError for a refusal of Windows: `windowsError` is the code of GetLastError. The
// kinds follow the table of platform_errors.h; besides, a sharing violation of an open is a
// lock conflict: another program holds the file in the other mode.
[[noreturn]] void raiseWindowsError(OsOperation operation, std::string_view pattern,
                                    const std::string& path, unsigned long windowsError);

}  // namespace storage::platform
