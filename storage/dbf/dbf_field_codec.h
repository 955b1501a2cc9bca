#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_header.h"

namespace storage {

// A calendar date as stored in D fields ("yyyymmdd").
struct DbfDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Where a field's bytes stand, for the codec's errors and for the raw numeric fields:
// the table file's name (messages name a field as "FILE->FIELD"), the record number, and
// the table's version byte (tables of version 0x30 keep I, B, Y fields as binary numbers).
struct DbfFieldSite {
    std::string_view fileName;
    std::uint32_t record = 0;
    std::uint8_t version = 0;
};

// The field codec: typed reading and writing of one field of a record image (record
// length bytes, byte 0 the deletion flag). Texts are the record's bytes as stored (code
// page translation belongs to the layer above). A writer changes only the field's bytes.

// Field number (from 1) of `name` among `fields`, compared without regard to Latin letter
// case; 0 if absent.
std::size_t findDbfField(const std::vector<DbfFieldDef>& fields, std::string_view name);

// Trailing blanks (and NULs) removed, all blanks: empty; N and F fields also lose leading
// blanks. A view into the record image.
std::string_view dbfFieldText(const char* record, const DbfFieldDef& field);
// N, F (blank is 0; "Invalid numeric value in field %s"), and the raw I, B, Y fields of
// 0x30 tables; other types: "Field %s is the incorrect type".
double decodeDbfNumberField(const char* record, const DbfFieldDef& field, const DbfFieldSite& site);
// Empty for 8 blanks or "00000000"; "Invalid date in field %s" for other non-dates.
std::optional<DbfDate> decodeDbfDate(const char* record, const DbfFieldDef& field,
                                     const DbfFieldSite& site);
// True for "T", "t", "Y", "y", "J", "j" in the first byte.
bool decodeDbfLogical(const char* record, const DbfFieldDef& field);

// C: cut to the width and filled with blanks; N, F: must be a number ("Invalid Number
// value for field %s") and is stored in the field's format; L: "T", "F", ... ("Invalid
// Logical value for field %s"); D: "yyyymmdd" or blank; other types: raw bytes.
void encodeDbfText(char* record, const DbfFieldDef& field, std::string_view text,
                   const DbfFieldSite& site);
// N, F only ("Field %s is the incorrect type"); "numeric value too big in field %s".
void encodeDbfNumber(char* record, const DbfFieldDef& field, double value,
                     const DbfFieldSite& site);
// Blank for no date.
void encodeDbfDate(char* record, const DbfFieldDef& field, const std::optional<DbfDate>& date,
                   const DbfFieldSite& site);
// L only ("Invalid Logical value for field %s").
void encodeDbfLogical(char* record, const DbfFieldDef& field, bool value, const DbfFieldSite& site);

// Blanks a record image: spaces, 0 in every N and F field, zero bytes in the raw numeric
// (and T) fields of 0x30 tables.
void blankDbfRecord(char* record, const DbfTableLayout& layout);

// "There is no field name %s" for `what` (a name or a number) of the table `fileName`.
[[noreturn]] void raiseNoDbfField(std::string_view fileName, std::string_view what,
                                  std::uint32_t record);

}  // namespace storage
