/*
 * Reads APPDATA from the environment and, when it is unset or empty, asks the shell for the
 * roaming application-data folder; either answer is converted to Windows-1251.
 */
#include "storage/platform/user_config_folder.h"

#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "storage/platform/windows_api.h"

namespace storage::platform {

std::string userConfigFolder() {
    const wchar_t* variable = ::_wgetenv(L"APPDATA");
    if (variable != nullptr && variable[0] != L'\0') {
        return narrowPath(variable);
    }
    PWSTR known = nullptr;
    // Only S_OK counts as found, and any other result gives an empty folder.
    const bool found =
        ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known) == S_OK;
    const std::string folder = found ? narrowPath(known) : std::string();
    ::CoTaskMemFree(known);  // whatever the outcome; null is allowed
    return folder;
}

}  // namespace storage::platform
