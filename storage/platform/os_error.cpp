/*
 * Turns an errno from a file operation into a thrown DbfError. Its kind tells lock conflicts,
 * missing files and refused access apart from other failures, and its context keeps the path and
 * errno. The message fills the caller's pattern with the path, except that EROFS on open or create
 * gets the read-only message, and raiseDiskFull names the bytes still unwritten.
 */
#include <cerrno>

#include "storage/platform/platform_errors.h"

namespace storage::platform {

namespace {

bool namesAFile(OsOperation operation) {
    return operation == OsOperation::Open || operation == OsOperation::Create ||
           operation == OsOperation::Rename || operation == OsOperation::Remove;
}

DbfErrorKind kindOf(OsOperation operation, int systemError) {
    // Any other refusal of a lock, EINVAL for example, counts as Io rather than a conflict.
    if (operation == OsOperation::Lock) {
        // F_OFD_SETLK reports a range held elsewhere as either of these
        const bool busy =
            systemError == EAGAIN || systemError == EWOULDBLOCK || systemError == EACCES;
        return busy ? DbfErrorKind::LockConflict : DbfErrorKind::Io;
    }
    if (namesAFile(operation)) {
        // Read, write and other operations that name no file report ENOENT or EACCES as Io.
        if (systemError == ENOENT || systemError == ENOTDIR) {
            return DbfErrorKind::NotFound;
        }
        if (systemError == EACCES || systemError == EPERM || systemError == EROFS) {
            return DbfErrorKind::Access;
        }
    }
    return DbfErrorKind::Io;
}

}  // namespace

void raiseOsError(OsOperation operation, std::string_view pattern, const std::string& path,
                  int systemError) {
    DbfErrorContext context;
    context.file = path;
    context.systemError = systemError;
    const bool readOnly = systemError == EROFS &&
                          (operation == OsOperation::Open || operation == OsOperation::Create);
    throw DbfError(kindOf(operation, systemError),
                   formatMessage(readOnly ? kReadOnlyFileSystem : pattern, {path}),
                   std::move(context));
}

void raiseDiskFull(const std::string& path, std::uint64_t needed, int systemError) {
    DbfErrorContext context;
    context.file = path;
    context.systemError = systemError;
    throw DbfError(DbfErrorKind::Io, formatMessage(kDiskFull, {path, std::to_string(needed)}),
                   std::move(context));
}

}  // namespace storage::platform
