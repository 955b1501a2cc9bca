#pragma once

#include <string>
#include <string_view>

// What the Windows implementation files of this folder share: the one boundary where a
// Windows-1251 path becomes the UTF-16 path of the wide Windows calls, and the one place
// where an error code of Windows (GetLastError) becomes an engine error. Used by the
// *_windows.cpp files only.
namespace storage::platform {

// `path` (Windows-1251, "/" or "\" as separators) as UTF-16 for CreateFileW and the others.
std::wstring widePath(const std::string& path);

// `path` back from UTF-16 to Windows-1251 ("?" for what code page 1251 lacks).
std::string narrowPath(const std::wstring& path);

// Raises the engine error for a refusal of Windows: `pattern` with one "%s" for the file,
// `windowsError` the code of GetLastError. A sharing or lock violation is a lock conflict
// (another program has the file or the range), a missing file or folder "not found", a
// refused access an access error, the rest an I/O error.
[[noreturn]] void raiseWindowsError(std::string_view pattern, const std::string& path,
                                    unsigned long windowsError);

}  // namespace storage::platform
