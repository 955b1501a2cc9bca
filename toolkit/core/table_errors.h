#pragma once

#include <string>

#include "storage/platform/engine_error.h"

// Engine errors as the user reads them: a short Russian sentence that says what happened
// to which file, chosen by the error's kind (never by its English text), followed by the
// engine's own message and detail for whoever has to look into it. Windows-1251.
namespace toolkit {

std::string engineErrorText(const storage::DbfError& error);

// Shows engineErrorText in an error box.
void showEngineError(const storage::DbfError& error);

}  // namespace toolkit
