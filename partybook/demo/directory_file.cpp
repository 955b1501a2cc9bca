/*
 * Creates INN.DBF through the table layer, fills it from WaterUser records in a borrowed table
 * slot in waterUserFields order, and then builds its tag.
 */
#include "partybook/demo/directory_file.h"

#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

namespace partybook::demo {

bool writeDirectory(const std::string& folder, const std::vector<WaterUser>& users, int slot) {
    const std::string path = folder + std::string(kInnTable);
    std::string fieldList(kInnFieldList);
    // The table is created before any slot is switched, so a refusal returns with nothing else
    // changed.
    if (!toolkit::MaintainTable(1, path, fieldList, "", "", true, true)) {
        return false;
    }
    // The current slot is remembered and restored, so callers keep whatever table they had
    // selected.
    const int previous = toolkit::SelectSlot(slot);
    bool written = toolkit::OpenTable(path, "");
    if (written) {
        std::vector<std::string> texts;
        for (const WaterUser& user : users) {
            texts.clear();
            for (const auto& field : waterUserFields()) {
                texts.push_back(user.*field.member);
            }
            toolkit::AppendRow(texts, true);
        }
    }
    // The table is closed even when opening failed. The tag is built only after closing, and only
    // when the records went in.
    toolkit::CloseTable();
    toolkit::SelectSlot(previous);
    if (written) {
        toolkit::BuildTag(path, std::string(kInnTag), std::string(kInnTagKey), 1);
    }
    return written;
}

}  // namespace partybook::demo
