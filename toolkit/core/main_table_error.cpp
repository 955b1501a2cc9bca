/*
 * Only a Corrupt error clears tableReady; any other error is shown and leaves the flag as it was.
 */
#include "toolkit/core/main_table_error.h"

#include "toolkit/core/table_errors.h"

namespace toolkit {

void reportMainTableError(const storage::DbfError& error, bool& tableReady) {
    showEngineError(error);
    if (error.kind() == storage::DbfErrorKind::Corrupt) {
        tableReady = false;
    }
}

}  // namespace toolkit
