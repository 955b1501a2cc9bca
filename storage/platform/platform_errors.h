#pragma once

#include <string>
#include <string_view>

#include "storage/platform/engine_error.h"

// The messages the platform raises when the operating system refuses a call on a file, and
// the one routine that turns such a refusal into an engine error.
namespace storage::platform {

inline constexpr const char* kFileNotFound = "File %s could not be found";
inline constexpr const char* kAccessDenied = "Access denied to file %s";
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
// the refused call (errno here), kept in the error's context.
[[noreturn]] void raiseOsError(OsOperation operation, std::string_view pattern,
                               const std::string& path, int systemError);

}  // namespace storage::platform
