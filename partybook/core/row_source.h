#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "partybook/core/water_user.h"

namespace partybook {

// The records could not be read in tag order although the table holds some: another program
// replaced the table or its index again and again while they were read.
class OrderedReadGaveUp : public std::runtime_error {
  public:
    OrderedReadGaveUp() : std::runtime_error("ordered read gave up") {}
};

// Every field of one record in table order (waterUserFields), without trailing blanks.
using RecordTexts = std::array<std::string_view, 17>;
inline constexpr std::size_t kInnText = 0;
inline constexpr std::size_t kNameText = 1;
inline constexpr std::size_t kErrText = 12;

// The records of INN.DBF as the main window walks them: in the order of tag IND (by INN),
// with one current record. The program backs it with table slot 1 of the table layer;
// tests back it with records in memory.
class RowSource {
  public:
    virtual ~RowSource() = default;

    // Moves to the first record in tag order (the end when there is none).
    virtual void first() = 0;
    // Moves one record on in tag order.
    virtual void next() = 0;
    // True when there is no current record (past the last one, or an empty table).
    virtual bool atEnd() const = 0;
    // The field of the current record as text, without trailing blanks.
    virtual std::string fieldText(std::string_view field) const = 0;
    // Every field of the current record. Sources that can read a whole record at once
    // override this; by default each field is read through fieldText.
    virtual WaterUser record() const { return readWaterUser(*this); }
    // Every field of the current record, as views that stay valid until the source moves
    // or is read again. Sources that hold the record's texts override this to spare the
    // copies; by default the fields come from record().
    virtual RecordTexts recordTexts() const {
        held_ = record();
        RecordTexts texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = held_.*waterUserFields()[i].member;
        }
        return texts;
    }
    // Calls `visit` once for every record with its place in tag order (from 0), the
    // record current for fieldText and recordTexts during the call. The records may come
    // in another order than their places (a table is read fastest as its file holds
    // them). Returns the number of places; places of records not visited stay unused.
    // Afterwards the current record is the first one. By default a walk from first().
    // OrderedReadGaveUp when the records could not be read in order although there are some.
    virtual std::size_t visitInOrder(const std::function<void(std::size_t place)>& visit) {
        std::size_t place = 0;
        for (first(); !atEnd(); next()) {
            visit(place++);
        }
        first();
        return place;
    }
    // Partial seek in tag IND: true when a record's key begins with `key`, which becomes
    // the current record (the first such one). Otherwise false, and the current record is
    // the next key after `key` (or the end).
    virtual bool seekKey(std::string_view key) = 0;

  private:
    mutable WaterUser held_;  // the record behind the default recordTexts
};

}  // namespace partybook
