#include "storage/platform/file_mapping.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace storage::platform {

namespace {

// Views are made only of files on the machine's own fixed drives: the pages of a file on a
// network share may hold what another machine has since rewritten, where a read at an
// offset asks the server.
bool onLocalDrive(HANDLE file) {
    wchar_t path[MAX_PATH + 1] = {};
    if (::GetFinalPathNameByHandleW(file, path, MAX_PATH, VOLUME_NAME_DOS) == 0) {
        return false;
    }
    // "\\?\C:\folder\file": the drive is the root "C:\"
    std::wstring name(path);
    if (name.rfind(L"\\\\?\\", 0) == 0) {
        name.erase(0, 4);
    }
    if (name.size() < 3 || name[1] != L':') {
        return false;  // "UNC\server\share\...": a network share
    }
    const std::wstring root = name.substr(0, 3);
    return ::GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
}

}  // namespace

bool FileMapping::map(const OsFile& file, std::uint64_t length) {
    if (base_ != nullptr && length == length_) {
        return true;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(file.fd_);
    if (length == 0 || length > SIZE_MAX || !file.isOpen() ||
        (base_ == nullptr && !onLocalDrive(handle))) {
        unmap();
        return false;
    }
    unmap();
    // A view cannot reach past the end of the file on Windows.
    if (length > file.size()) {
        return false;
    }
    const HANDLE mapping =
        ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, static_cast<DWORD>(length >> 32),
                             static_cast<DWORD>(length & 0xFFFFFFFFu), nullptr);
    if (mapping == nullptr) {
        return false;
    }
    void* base = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(length));
    ::CloseHandle(mapping);  // the view keeps the mapping object alive
    if (base == nullptr) {
        return false;
    }
    base_ = base;
    length_ = length;
    return true;
}

void FileMapping::unmap() noexcept {
    if (base_ != nullptr) {
        ::UnmapViewOfFile(base_);
        base_ = nullptr;
        length_ = 0;
    }
}

}  // namespace storage::platform
