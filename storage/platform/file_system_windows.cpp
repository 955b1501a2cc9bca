#include <windows.h>

#include <atomic>
#include <string>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_system.h"
#include "storage/platform/windows_api.h"

// Windows: the volume of a path (GetVolumePathNameW), whether it is a network drive
// (GetDriveTypeW) and its file system's name (GetVolumeInformationW). Write times lag on
// NTFS as on a file server (the time of a write through a handle is kept late), so no
// volume counts as one whose stamps follow every write; mappings of a local volume share
// its cache. The SMB redirector always passes byte-range locks to the server.
namespace storage::platform {

namespace {

std::atomic<bool> writesAllowed{false};

std::string narrow(const std::wstring& wide) {
    std::string out;
    for (const wchar_t c : wide) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

std::string lockKeepingOption(const std::string&, const std::string&, const std::string&) {
    return "";  // no mount table: the redirector passes every lock to the server
}

FileSystemTraits fileSystemOf(const std::string& path) {
    FileSystemTraits traits;
    wchar_t volume[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(widePath(path).c_str(), volume, MAX_PATH)) {
        return traits;
    }
    traits.mountPoint = narrow(volume);
    const UINT drive = ::GetDriveTypeW(volume);
    const bool remote = drive == DRIVE_REMOTE || drive == DRIVE_UNKNOWN;
    wchar_t system[MAX_PATH + 1] = {};
    if (::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH)) {
        traits.type = narrow(system);
    }
    if (remote) {
        traits.type = traits.type.empty() ? "remote" : traits.type + " (remote)";
    }
    traits.localDisk = false;
    traits.replacesOpenFiles = false;
    traits.locksShared = true;
    return traits;
}

OpenFilePromises promisesOf(std::intptr_t descriptor) {
    // a handle of a file on a server answers this question; one of a local volume does not
    FILE_REMOTE_PROTOCOL_INFO remote{};
    const bool onServer =
        descriptor != -1 &&
        ::GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(descriptor), FileRemoteProtocolInfo,
                                       &remote, sizeof remote) != 0;
    // write times lag on every volume (see above); a local volume's mappings share its cache
    return {false, !onServer};
}

bool stampsFollowWritesAt(const std::string&) {
    return false;  // write times lag on every volume (see above)
}

void allowWritesWithoutSharedLocks(bool allow) {
    writesAllowed = allow;
}

bool writesWithoutSharedLocksAllowed() {
    return writesAllowed;
}

void requireSharedLocks(const std::string&) {
    // the redirector passes every lock to the server
}

}  // namespace storage::platform
