#pragma once

#include <string>

#include "storage/platform/engine_error.h"

// Engine errors as the user reads them: a short Russian sentence that says what happened
// to which file, chosen by the error's kind (never by its English text), followed by the
// engine's own message and detail for whoever has to look into it. Windows-1251.
namespace toolkit {

std::string engineErrorText(const storage::DbfError& error);

// The sentence on a damaged file with what to do about it: a table (also when its index is
// reported but the table is cut short) is to be checked with "dbftool check" and restored
// from a backup; an index is to be built again ("Переиндексация" of the settings dialog).
// Nothing for an error that is not about a damaged file.
std::string damagedFileText(const storage::DbfError& error);

// Shows engineErrorText in an error box.
void showEngineError(const storage::DbfError& error);

}  // namespace toolkit
