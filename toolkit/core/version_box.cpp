/*
 * Runs a read callback against a table opened for the moment in a given slot, then closes that
 * table and selects the caller's slot again.
 */
#include "toolkit/core/version_box.h"

#include "storage/platform/engine_error.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {

std::string versionBoxText(int slot, const std::string& path, const std::string& tag,
                           const std::function<std::string(bool open)>& read) {
    const int previous = SelectSlot(slot);
    std::string text;
    try {
        text = read(OpenTable(path, tag));
    } catch (const storage::DbfError& error) {
        showEngineError(error);
        text = read(false);
    }
    // The slot is selected again before the close, so CloseTable acts on it whatever `read` left
    // selected.
    SelectSlot(slot);
    if (slotTable(slot) != nullptr) {
        CloseTable();
    }
    SelectSlot(previous);
    return text;
}

}  // namespace toolkit
