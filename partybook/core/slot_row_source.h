#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "partybook/core/row_source.h"
#include "storage/dbf/dbf_field_def.h"

namespace storage {
class DbfDataSet;
}

// The records of INN.DBF through the table helper layer: the table open in one table slot
// with tag IND as its order. Every call makes that slot current first, so the main window's
// source (slot 1) keeps working after another slot was used in between. Engine errors
// (storage::DbfError) reach the caller.
//
// Loading the main list reads every field of every record: the positions of the 17 fields
// are looked up once per walk (`first`, `seekKey`) and the fields are then read by position
// from the slot's dataset, instead of a lookup by name for each field of each record.
// recordTexts reads the character fields straight from the record image (their places
// looked up with the positions) into one buffer of the source, converted as the dataset
// converts them, without a text per field.
namespace partybook {

// The slots of partybook's tables.
inline constexpr int kMainSlot = 1;     // INN.DBF with tag IND, for the whole run
inline constexpr int kVersionSlot = 7;  // a second short-lived view of INN.DBF

class SlotRowSource : public RowSource {
  public:
    explicit SlotRowSource(int slot) : slot_(slot) {}

    void first() override;
    void next() override;
    bool atEnd() const override;
    std::string fieldText(std::string_view field) const override;
    WaterUser record() const override;
    RecordTexts recordTexts() const override;
    bool seekKey(std::string_view key) override;
    std::size_t visitInOrder(const std::function<void(std::size_t place)>& visit) override;

  private:
    static constexpr std::size_t kFields = 17;

    // The open table of the slot with the field positions looked up; null when the slot
    // holds no open table.
    storage::DbfDataSet* table() const;

    int slot_;
    mutable const storage::DbfDataSet* positionsOf_ = nullptr;
    mutable std::array<int, kFields> positions_{};  // -1: the table has no such field
    // Where each character field stands in the record image (`character` false for a field
    // of another type or a missing one).
    struct FieldPlace {
        storage::DbfFieldDef descriptor;
        bool character = false;
    };
    mutable std::array<FieldPlace, kFields> places_{};
    mutable bool allCharacter_ = false;  // every field of the list a character field
    mutable std::string texts_;          // behind the views of recordTexts
    // The record image being visited by visitInOrder, else null (the dataset's record).
    const char* visited_ = nullptr;

    // The current record image: the visited one, or the dataset's.
    const char* image(storage::DbfDataSet& open) const;
    // A character field of the current record as the dataset reads it (no trailing
    // blanks, converted from DOS Cyrillic when the dataset translates).
    std::string characterText(storage::DbfDataSet& open, std::size_t field) const;
};

}  // namespace partybook
