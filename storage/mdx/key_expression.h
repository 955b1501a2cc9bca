#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/mdx/key_value.h"

// Key expressions of tags. The tags this system builds and reads use a single field name
// as the key ("ID", "INN", "KOD"); that is what is evaluated here, against a record image
// laid out by the table's field descriptors. Anything else is refused when compiled.
namespace storage::mdx {

class KeyExpression {
  public:
    // Resolves `text` against the table's fields (names compared without regard to case,
    // surrounding blanks ignored). "Index expression %s is not supported: ..." otherwise.
    static KeyExpression compile(std::string_view text, const std::vector<DbfFieldDef>& fields);

    // "C" for character and logical fields, "N" for numeric and float, "D" for dates.
    char keyType() const { return keyType_; }
    // Key length in a node: the field width for "C", 12 for "N", 8 for "D".
    std::uint16_t keyLength() const { return keyLength_; }
    const DbfFieldDef& field() const { return field_; }

    // The normalised key of a record image (deletion flag at byte 0).
    KeyValue evaluate(std::span<const std::uint8_t> record) const;

  private:
    DbfFieldDef field_;
    char keyType_ = 'C';
    std::uint16_t keyLength_ = 0;
};

// Julian day number of a "yyyymmdd" date; 0 for blanks, "00000000" or an unreadable date.
double julianDayOfText(std::string_view yyyymmdd);

}  // namespace storage::mdx
