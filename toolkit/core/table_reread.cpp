/*
 * Rereads the main list in its slot, reopening the table first when its files were replaced, with
 * message boxes held back and engine errors turned into an empty result.
 */
#include "toolkit/core/table_reread.h"

#include "storage/platform/engine_error.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {
namespace {

bool sameFile(const std::optional<storage::platform::FileStamp>& a,
              const std::optional<storage::platform::FileStamp>& b) {
    // Two absent stamps count as the same; one absent and one present count as changed.
    return a.has_value() == b.has_value() && (!a || a->sameFile(*b));
}

}  // namespace

std::optional<TableFilesStamp> readTableAgain(const MainTable& table, const TableFilesStamp& before,
                                              const std::function<bool(const QuietUi&)>& read) {
    // taken before the read: a change while the list is read shows at the next check
    TableFilesStamp now = stampOfTable(table.path);
    QuietUi quiet;
    SelectSlot(table.slot);
    try {
        // Without a change to the table or its index since `before`, `read` runs on the table
        // already open in the slot.
        if ((!sameFile(now.table, before.table) || !sameFile(now.index, before.index)) &&
            !OpenTable(table.path, table.tag)) {
            return std::nullopt;
        }
        if (!read(quiet)) {
            return std::nullopt;
        }
    } catch (const storage::DbfError&) {
        return std::nullopt;
    }
    return now;
}

}  // namespace toolkit
