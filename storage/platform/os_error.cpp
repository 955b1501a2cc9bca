#include "storage/platform/os_file.h"

#include <cerrno>

namespace storage::platform {

void raiseOsError(std::string_view pattern, const std::string& path, int systemError) {
    DbfErrorKind kind = DbfErrorKind::Io;
    if (systemError == ENOENT || systemError == ENOTDIR) {
        kind = DbfErrorKind::NotFound;
    } else if (systemError == EACCES || systemError == EPERM || systemError == EROFS) {
        kind = DbfErrorKind::Access;  // a refusal of this user, not a conflict with another
    } else if (systemError == EAGAIN || systemError == EWOULDBLOCK || systemError == EBUSY) {
        kind = DbfErrorKind::LockConflict;
    }
    DbfErrorContext context;
    context.file = path;
    context.systemError = systemError;
    throw DbfError(kind, formatMessage(pattern, {path}), std::move(context));
}

}  // namespace storage::platform
