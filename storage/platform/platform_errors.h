#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/platform/engine_error.h"

// The messages the platform raises when the operating system refuses a call on a file, and
// the one routine that turns such a refusal into an engine error.
namespace storage::platform {

inline constexpr const char* kFileNotFound = "File %s could not be found";
inline constexpr const char* kAccessDenied = "Access denied to file %s";
// Three causes that once shared "Access denied to file %s", each with its own message now:
// the user's rights (kAccessDenied), a file system mounted read-only, and another program
// holding the file in a mode that excludes this open (the engine raises that one itself).
inline constexpr const char* kReadOnlyFileSystem = "File %s is on a read-only file system";
inline constexpr const char* kFileInUse = "File %s is in use by another workstation or program";
// A write the file system refused for want of room: the file, then how many bytes more the
// write needed.
inline constexpr const char* kDiskFull = "The disk is full: writing %s needs %s more bytes";
inline constexpr const char* kCouldNotCreate = "Could not create file %s";
inline constexpr const char* kCloseFailed = "Error in Close of file %s";
inline constexpr const char* kSizeFailed = "Error getting FileSize for file %s";
inline constexpr const char* kReadFailed = "Error on Read of file %s";
inline constexpr const char* kWriteFailed = "Error writing to %s";
inline constexpr const char* kFlushFailed = "Error on Flush for file %s";
inline constexpr const char* kTruncateFailed = "Error in Truncate of file %s";
inline constexpr const char* kCannotLock = "Can not Lock file %s";
inline constexpr const char* kUnlockFailed = "Error in Unlock of file %s";
inline constexpr const char* kRenameFailed = "Error on Rename of file %s";

// The call the operating system refused; it decides, with the system's error code, the
// kind of the engine error:
//
//   OPERATION                        SYSTEM ERROR                   KIND
//   Open, Create, Rename, Remove     missing file or folder         NotFound
//   Open, Create, Rename, Remove     refused to this user           Access
//   Lock                             range held by another open     LockConflict
//   any                              anything else                  Io
enum class OsOperation {
    Open,
    Create,
    Close,
    Size,
    Read,
    Write,
    Flush,
    Truncate,
    Lock,
    Unlock,
    Rename,
    Remove
};

// The one place where a refusal of the operating system becomes an engine error: `pattern`
// is the engine's message with one "%s" for the file name, `systemError` the error code of
// the refused call (errno here), kept in the error's context. An open or create refused
// because the file system is mounted read-only says so (kReadOnlyFileSystem) instead.
[[noreturn]] void raiseOsError(OsOperation operation, std::string_view pattern,
                               const std::string& path, int systemError);

// Whether a system error code means that the disk (or the user's quota) is full.
bool isDiskFull(int systemError);
// kDiskFull for `path`, kind Io: a write of `needed` bytes more found no room.
[[noreturn]] void raiseDiskFull(const std::string& path, std::uint64_t needed, int systemError);

}  // namespace storage::platform
