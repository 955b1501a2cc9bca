#include "storage/platform/os_file.h"

#include <windows.h>

#include "storage/platform/file_names.h"
#include "storage/platform/file_system.h"
#include "storage/platform/windows_api.h"

// The Windows side of OsFile. What differs from the POSIX side, and why:
// - Sharing is the system's own: a shared open lets every other program read, write, rename
//   and delete the file; an exclusive open lets nobody else read or write it (older dBase
//   software on the same share included), only rename or delete it, which the engine itself
//   does to a file it holds (pack, restructure, index rebuild). Windows refuses the
//   incompatible open of another Windows program itself, with a sharing violation. The
//   open-mode byte is locked as well, as on POSIX systems: their engines know of an open
//   only by that lock (a share mode means nothing to them), so a Linux workstation on the
//   same share, or a Linux process beside Wine, sees a Windows open and is seen by it.
// - Byte-range locks are LockFileEx locks, mandatory: a read or write by another handle
//   inside a range held by one fails. Every range of the lock protocols lies beyond the
//   data of a table, but for the whole-file lock of a pack, taken through the one handle
//   that then reads the file. A range is unlocked exactly as it was locked.
// - Rename over an existing file is MoveFileExW with write-through; the files the engine
//   opens share deletion, so a file can be replaced while other programs have it open.
namespace storage::platform {

namespace {

HANDLE handleOf(std::intptr_t fd) {
    return reinterpret_cast<HANDLE>(fd);
}

std::intptr_t fdOf(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

constexpr DWORD kSharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kExclusiveAccess = FILE_SHARE_DELETE;

HANDLE openHandle(const std::string& path, bool readWrite, DWORD share, DWORD disposition) {
    const DWORD access = GENERIC_READ | (readWrite ? GENERIC_WRITE : 0);
    return ::CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

std::int64_t nanosecondsSinceEpoch(LARGE_INTEGER fileTime) {
    // FILETIME counts 100 ns steps from 1601-01-01
    constexpr std::int64_t kEpochDifference = 116444736000000000LL;
    return (fileTime.QuadPart - kEpochDifference) * 100;
}

std::int64_t nanosecondsSinceEpoch(FILETIME fileTime) {
    LARGE_INTEGER value;
    value.LowPart = fileTime.dwLowDateTime;
    value.HighPart = static_cast<LONG>(fileTime.dwHighDateTime);
    return nanosecondsSinceEpoch(value);
}

bool stampOfHandle(HANDLE handle, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.links = info.nNumberOfLinks;
    stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    stamp.modifiedNs = nanosecondsSinceEpoch(info.ftLastWriteTime);
    FILE_BASIC_INFO basic{};
    stamp.changedNs = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                          ? nanosecondsSinceEpoch(basic.ChangeTime)
                          : stamp.modifiedNs;
    FILE_STANDARD_INFO standard{};
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending) {
        stamp.links = 0;  // deleted while open: the name is gone
    }
    return true;
}

}  // namespace

OsFile OsFile::openExisting(const std::string& path, bool readWrite) {
    HANDLE handle = openHandle(path, readWrite, kSharedAccess, OPEN_EXISTING);
    DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (error == ERROR_FILE_NOT_FOUND && putBackAside(path)) {
        handle = openHandle(path, readWrite, kSharedAccess, OPEN_EXISTING);
        error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        raiseWindowsError(OsOperation::Open,
                          error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                              ? kFileNotFound
                              : kAccessDenied,
                          path, error);
    }
    return OsFile(fdOf(handle), path, readWrite);
}

OsFile OsFile::create(const std::string& path) {
    const HANDLE handle = openHandle(path, true, kSharedAccess, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) {
        raiseWindowsError(OsOperation::Create, kCouldNotCreate, path, ::GetLastError());
    }
    return OsFile(fdOf(handle), path, true);
}

std::optional<OsFile> OsFile::createClaimed(const std::string& path) {
    const HANDLE handle = openHandle(path, true, kExclusiveAccess, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            error == ERROR_SHARING_VIOLATION) {
            return std::nullopt;
        }
        raiseWindowsError(OsOperation::Create, kCouldNotCreate, path, error);
    }
    OsFile file(fdOf(handle), path, true);
    if (!file.tryLock(kOpenModeByte, 1, LockKind::Write)) {
        return std::nullopt;  // a POSIX workstation claimed the new file first
    }
    return file;
}

void OsFile::close() noexcept {
    if (fd_ != -1) {
        ::CloseHandle(handleOf(fd_));
        fd_ = -1;
    }
}

void OsFile::closeChecked() {
    if (fd_ == -1) {
        return;
    }
    const HANDLE handle = handleOf(fd_);
    fd_ = -1;
    if (!::CloseHandle(handle)) {
        raiseWindowsError(OsOperation::Close, kCloseFailed, path_, ::GetLastError());
    }
}

std::uint64_t OsFile::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(fd_), &size)) {
        raiseWindowsError(OsOperation::Size, kSizeFailed, path_, ::GetLastError());
    }
    return measuredSize(static_cast<std::uint64_t>(size.QuadPart));
}

FileStamp OsFile::stamp() const {
    FileStamp stamp;
    if (!stampOfHandle(handleOf(fd_), stamp)) {
        raiseWindowsError(OsOperation::Size, kSizeFailed, path_, ::GetLastError());
    }
    stamp.followsWrites = stampsFollowWrites_;
    stamp.size = measuredSize(stamp.size);
    return stamp;
}

std::optional<FileStamp> identityOfPath(const std::string& path) {
    // Opening for no access at all neither needs nor disturbs any share mode.
    const HANDLE handle = ::CreateFileW(widePath(path).c_str(), 0, kSharedAccess, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    FileStamp stamp;
    const bool known = stampOfHandle(handle, stamp);
    stamp.followsWrites = promisesOf(fdOf(handle)).stampsFollowWrites;
    ::CloseHandle(handle);
    if (!known) {
        return std::nullopt;
    }
    return stamp;
}

std::optional<FileStamp> stampOfPath(const std::string& path) {
    return identityOfPath(path);  // which already asks what the volume promises
}

std::size_t OsFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED overlapped = at(offset + done);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        DWORD read = 0;
        if (!::ReadFile(handleOf(fd_), out + done, chunk, &read, &overlapped)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                break;
            }
            raiseWindowsError(OsOperation::Read, kReadFailed, path_, error);
        }
        if (read == 0) {
            break;
        }
        done += read;
    }
    return done;
}

bool isDiskFull(int systemError) {
    const auto error = static_cast<unsigned long>(systemError);
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

void OsFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED overlapped = at(offset + done);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(fd_), in + done, chunk, &written, &overlapped)) {
            const DWORD error = ::GetLastError();
            if (isDiskFull(static_cast<int>(error))) {
                raiseDiskFull(path_, length - done, static_cast<int>(error));
            }
            raiseWindowsError(OsOperation::Write, kWriteFailed, path_, error);
        }
        if (written == 0) {
            raiseWindowsError(OsOperation::Write, kWriteFailed, path_, ERROR_WRITE_FAULT);
        }
        done += written;
    }
}

void OsFile::flush() {
    if (!::FlushFileBuffers(handleOf(fd_))) {
        raiseWindowsError(OsOperation::Flush, kFlushFailed, path_, ::GetLastError());
    }
}

void OsFile::truncate(std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(handleOf(fd_), FileEndOfFileInfo, &end, sizeof end)) {
        raiseWindowsError(OsOperation::Truncate, kTruncateFailed, path_, ::GetLastError());
    }
}

bool OsFile::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    OVERLAPPED overlapped = at(offset);
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Write ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handleOf(fd_), flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                     static_cast<DWORD>(length >> 32), &overlapped)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION ||
        error == ERROR_IO_PENDING) {
        return false;
    }
    raiseWindowsError(OsOperation::Lock, kCannotLock, path_, error);
}

void OsFile::unlock(std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED overlapped = at(offset);
    if (!::UnlockFileEx(handleOf(fd_), 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                        static_cast<DWORD>(length >> 32), &overlapped)) {
        raiseWindowsError(OsOperation::Unlock, kUnlockFailed, path_, ::GetLastError());
    }
}

bool OsFile::tryClaimOpenMode(OpenShare share) {
    // The share mode is fixed when a file is opened: the file is opened again in the mode
    // asked for, and the new handle takes the old one's place. Locks held through the old
    // handle go with it; the engine claims the mode before it locks anything.
    const DWORD mode = share == OpenShare::Shared ? kSharedAccess : kExclusiveAccess;
    ::CloseHandle(handleOf(fd_));
    HANDLE handle = openHandle(path_, readWrite_, mode, OPEN_EXISTING);
    fd_ = handle == INVALID_HANDLE_VALUE ? -1 : fdOf(handle);
    const LockKind kind = share == OpenShare::Shared ? LockKind::Read : LockKind::Write;
    if (handle != INVALID_HANDLE_VALUE && tryLock(kOpenModeByte, 1, kind)) {
        return true;
    }
    if (share == OpenShare::Exclusive) {
        // another program has the file open: keep a shared open, as before the claim
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        handle = openHandle(path_, readWrite_, kSharedAccess, OPEN_EXISTING);
        fd_ = handle == INVALID_HANDLE_VALUE ? -1 : fdOf(handle);
        if (handle != INVALID_HANDLE_VALUE) {
            tryLock(kOpenModeByte, 1, LockKind::Read);
        }
    }
    return false;
}

bool renameReplacesOpenFiles(const std::string&) {
    return false;
}

bool mayReplaceNow(const std::string& path) {
    const std::wstring name = widePath(path);
    const std::wstring aside = widePath(asideName(path));
    if (::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    if (!::MoveFileExW(name.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return false;
    }
    ::MoveFileExW(aside.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
    return true;
}

bool putBackAside(const std::string& path) {
    // a Linux workstation's replace of the file, cut short (see os_file_posix.cpp)
    return ::MoveFileExW(widePath(asideName(path)).c_str(), widePath(path).c_str(),
                         MOVEFILE_WRITE_THROUGH) != 0;
}

void renameFile(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        raiseWindowsError(OsOperation::Rename, kRenameFailed, from, ::GetLastError());
    }
}

void copyOwnerAndMode(const std::string&, const std::string&) noexcept {
    // A new file in a folder inherits the folder's access control list, as the file it
    // replaces did: there is nothing to copy.
}

void removeFile(const std::string& path) {
    if (!::DeleteFileW(widePath(path).c_str())) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            raiseWindowsError(OsOperation::Remove, kWriteFailed, path, error);
        }
    }
}

}  // namespace storage::platform
