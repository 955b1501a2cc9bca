#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// `text` without its trailing blanks and NULs. Eight bytes at a time: character fields
// are mostly padding. In the first word from the end that is not all blanks, the last
// byte that is not a blank is found from its leading zero bits (little-endian: the last
// byte in memory is the most significant).
inline std::string_view trimDbfPadding(std::string_view text) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    std::size_t size = text.size();
    while (size >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + size - 8, 8);
        const std::uint64_t differs = word ^ kBlanks;
        if (differs != 0) {
            size = size - 8 + static_cast<std::size_t>((63 - std::countl_zero(differs)) / 8) + 1;
            break;
        }
        size -= 8;
    }
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0')) {
        --size;
    }
    return text.substr(0, size);
}

// Trailing blanks (and NULs) removed, all blanks: empty; N and F fields also lose leading
// blanks. A view into the record image. Inline: listings call it for every field.
inline std::string_view dbfFieldText(const char* record, const DbfFieldDef& field) {
    std::string_view value = trimDbfPadding(std::string_view(record + field.offset, field.width));
    if (field.type == 'N' || field.type == 'F') {
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
    }
    return value;
}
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
