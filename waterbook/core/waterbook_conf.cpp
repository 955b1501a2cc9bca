/*
 * Settings-dialog actions on the directory tables: reading the office list through slot 3, and
 * rebuilding both index tags. Both end with slot 1 selected. rebuildIndexes also reopens
 * SVOGVR.DBF there with tag IND.
 */
#include "waterbook/core/waterbook_conf.h"

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/conf_offices.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/ui_services.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {

std::optional<std::vector<std::string>> readOffices(const std::string& folder) {
    const std::string path = folder + "bvuovr.dbf";
    if (!storage::platform::exists(path)) {
        toolkit::ShowInfo(
            toolkit::cp1251("Укажите и сохраните путь к справочникам (bvuovr.dbf) !!!"));
        return std::nullopt;
    }
    std::vector<std::string> lines;
    toolkit::SelectSlot(kOfficesSlot);
    try {
        if (toolkit::OpenTable(path, "kod")) {
            // Opening keeps the table's first record in natural order as the current one;
            // the list is read in tag order, from the tag's first record.
            toolkit::FirstRow();
            while (!toolkit::AtEnd()) {
                lines.push_back(
                    toolkit::officeLine(toolkit::FieldText("NAME"), toolkit::FieldText("KOD")));
                // SkipRows returning 0 means no row was passed over, which ends the loop even if
                // AtEnd has not turned true.
                if (toolkit::SkipRows(1) == 0) {
                    break;
                }
            }
        }
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        // Rows read before the error are dropped, so the caller gets an empty list rather than
        // nullopt. A missing file is the only nullopt case; a table that does not open also gives
        // an empty list.
        lines.clear();
    }
    // Runs after success, a failed open and a caught error alike, closing slot 3 before slot 1 is
    // selected again.
    toolkit::CloseTable();
    toolkit::SelectSlot(kMainSlot);
    return lines;
}

bool rebuildIndexes(const std::string& folder) {
    toolkit::SelectSlot(kMainSlot);
    // The main table is closed before its tag is rebuilt, but only when the slot holds one.
    if (toolkit::slotTable(kMainSlot) != nullptr) {
        toolkit::CloseTable();
    }
    bool rebuilt = true;
    try {
        toolkit::BuildTag(folder + kTableFile, kIndexTag, kIndexKey, 0);
        toolkit::BuildTag(folder + kOfficesFile, kOfficesTag, kOfficesTag, 0);
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        rebuilt = false;
    }
    // OpenTable is evaluated first, so slot 1 gets its table back even after a failed build. The
    // result is true only when both builds and the open succeeded.
    return toolkit::OpenTable(folder + kTableFile, kIndexTag) && rebuilt;
}

}  // namespace waterbook
