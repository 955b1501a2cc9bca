#pragma once

#include <optional>
#include <string>
#include <vector>

// waterbook's part of the settings dialog.
namespace waterbook {

// The full administration list from "bvuovr.dbf" of the folder, read in slot 3 with tag
// kod in tag order from its first record (slot 1 is current again afterwards). Without the file:
// "Укажите и сохраните путь к справочникам (bvuovr.dbf) !!!" and nothing.
std::optional<std::vector<std::string>> readOffices(const std::string& folder);

// "Переиндексация": tag IND of SVOGVR.DBF and tag KOD of BVUOVR.DBF rebuilt (unique), then
// SVOGVR.DBF opened again in slot 1 with tag IND. False when a table could not be indexed
// or opened (the message has been shown).
bool rebuildIndexes(const std::string& folder);

}  // namespace waterbook
