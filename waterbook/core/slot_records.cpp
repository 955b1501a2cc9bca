/*
 * Implements WaterBodyRecords with the toolkit functions of the currently selected table slot, so
 * callers must select slot 1 first.
 */
#include "waterbook/core/slot_records.h"

#include "toolkit/core/table_slots.h"

namespace waterbook {

bool SlotRecords::seek(const std::string& key) {
    return toolkit::SeekKey(key, false, true);
}

std::string SlotRecords::field(std::string_view name) {
    return toolkit::FieldText(std::string(name));
}

bool SlotRecords::next() {
    // A move succeeds only when exactly one row was skipped.
    return toolkit::SkipRows(1) == 1;
}

bool SlotRecords::atEnd() {
    return toolkit::AtEnd();
}

}  // namespace waterbook
