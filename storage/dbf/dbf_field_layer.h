#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/dbf/dbf_table.h"

namespace storage {

// A calendar date as stored in D fields ("yyyymmdd").
struct DbfDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Typed reading and writing of the fields of the current record image. Fields are
// numbered from 1 in descriptor order; texts are the record's bytes as stored (code page
// translation belongs to the layer above).
class DbfFieldLayer : public DbfTable {
  public:
    using DbfTable::DbfTable;

    // Field number of `name` (compared without regard to Latin letter case), 0 if absent.
    std::size_t fieldNumber(std::string_view name) const;
    // As fieldNumber, but "There is no field name %s" when absent.
    std::size_t requireField(std::string_view name) const;
    // "There is no field name %s" for a number outside 1..fieldCount.
    const DbfFieldDef& field(std::size_t number) const {
        if (number - 1 < fieldCount()) {
            return fields()[number - 1];
        }
        raiseNoField(number);
    }

    std::string_view rawText(std::size_t number) const;
    // Trailing blanks removed (all blanks: empty); N and F fields also lose leading blanks.
    std::string text(std::size_t number) const;
    // As text(), as a view into the current record image (valid until it changes).
    std::string_view textView(std::size_t number) const;
    // N, F (blank is 0; "Invalid numeric value in field %s"), and the raw I, B, Y fields
    // of 0x30 tables; other types: "Field %s is the incorrect type".
    double number(std::size_t number) const;
    // Empty for 8 blanks or "00000000"; "Invalid date in field %s" for other non-dates.
    std::optional<DbfDate> date(std::size_t number) const;
    bool logical(std::size_t number) const;

    // C: cut to the width and filled with blanks; N, F: must be a number ("Invalid Number
    // value for field %s") and is stored in the field's format; L: "T", "F", ... ("Invalid
    // Logical value for field %s"); D: "yyyymmdd" or blank; other types: raw bytes.
    void setText(std::size_t number, std::string_view text);
    // N, F only ("Field %s is the incorrect type"); "numeric value too big in field %s".
    void setNumber(std::size_t number, double value);
    void setDate(std::size_t number, const std::optional<DbfDate>& date);
    // L only ("Invalid Logical value for field %s").
    void setLogical(std::size_t number, bool value);

    // Blanks the current record image: spaces, 0 in every N and F field, zero in the raw
    // numeric fields of 0x30 tables; every field counts as changed.
    void blankRecord();
    // Marks the current record deleted / live and writes it (nothing when already so).
    void markDeleted();
    void recall();

  private:
    char* fieldBytes(std::size_t number);
    const char* fieldBytes(std::size_t number) const;
    std::string qualified(const DbfFieldDef& field) const;
    [[noreturn]] void raiseField(DbfErrorKind kind, const char* pattern,
                                 std::initializer_list<std::string_view> args,
                                 std::size_t number) const;
    bool isRawNumeric(const DbfFieldDef& field) const;
    [[noreturn]] void raiseNoField(std::size_t number) const;
};

}  // namespace storage
