/*
 * Raises a state error naming the operation and the file unless the file grants full access and is
 * open for reading and writing.
 */
#include "storage/dbf/dbf_record_file.h"

#include "storage/dbf/dbf_errors.h"
#include "storage/platform/engine_error.h"

namespace storage {

void DbfRecordFile::requireFullAccess(const char* operation) const {
    if (!hasFullAccess() || !readWrite()) {
        DbfErrorContext context;
        context.file = fileName();
        throw DbfError(DbfErrorKind::State,
                       formatMessage(dbf::kFullAccessRequired, {operation, fileName()}),
                       std::move(context));
    }
}

}  // namespace storage
