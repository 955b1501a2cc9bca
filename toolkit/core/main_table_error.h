#pragma once

#include "storage/platform/engine_error.h"

namespace toolkit {

// Shows an engine error of a program's main table. A damaged table is marked not ready
// (`tableReady` false): the error is said once, and nothing reads the table again.
void reportMainTableError(const storage::DbfError& error, bool& tableReady);

}  // namespace toolkit
