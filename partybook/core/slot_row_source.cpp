#include "partybook/core/slot_row_source.h"

#include "storage/dataset/dbf_data_set.h"
#include "toolkit/core/table_slots.h"

namespace partybook {

storage::DbfDataSet* SlotRowSource::table() const {
    toolkit::SelectSlot(slot_);
    storage::DbfDataSet* table = toolkit::slotTable(slot_);
    if (table == nullptr || !table->Active()) {
        positionsOf_ = nullptr;
        return nullptr;
    }
    if (positionsOf_ != table) {
        const auto& fields = waterUserFields();
        for (std::size_t i = 0; i < kFields; ++i) {
            positions_[i] = table->FieldDefIndexOf(std::string(fields[i].name));
        }
        positionsOf_ = table;
    }
    return table;
}

void SlotRowSource::first() {
    positionsOf_ = nullptr;  // the slot may hold another table than at the last walk
    table();
    toolkit::FirstRow();
}

void SlotRowSource::next() {
    toolkit::SelectSlot(slot_);
    toolkit::SkipRows(1);
}

bool SlotRowSource::atEnd() const {
    toolkit::SelectSlot(slot_);
    return toolkit::AtEnd();
}

std::string SlotRowSource::fieldText(std::string_view field) const {
    if (storage::DbfDataSet* open = table()) {
        const auto& fields = waterUserFields();
        for (std::size_t i = 0; i < kFields; ++i) {
            if (fields[i].name == field && positions_[i] >= 0) {
                return open->Fields(static_cast<std::size_t>(positions_[i])).AsString();
            }
        }
    }
    return toolkit::FieldText(std::string(field));  // reports a closed table or no field
}

WaterUser SlotRowSource::record() const {
    storage::DbfDataSet* open = table();
    if (open == nullptr) {
        return RowSource::record();  // reports the closed table
    }
    WaterUser user;
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < kFields; ++i) {
        user.*fields[i].member =
            positions_[i] >= 0 ? open->Fields(static_cast<std::size_t>(positions_[i])).AsString()
                               : toolkit::FieldText(std::string(fields[i].name));
    }
    return user;
}

bool SlotRowSource::seekKey(std::string_view key) {
    positionsOf_ = nullptr;
    table();
    return toolkit::SeekKey(std::string(key), false, true);
}

}  // namespace partybook
