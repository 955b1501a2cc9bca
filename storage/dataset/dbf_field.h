#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/dbf/dbf_field_def.h"

namespace storage {

class DbfDataSet;
class DbfHandler;

// The type of a dataset field, as chosen from the descriptor's type letter.
enum class DbfFieldKind {
    Text,
    Float,     // 8-byte floating point
    SmallInt,  // 16-bit integer
    Integer,   // 32-bit integer
    LargeInt,  // 64-bit integer
    Date,
    Boolean,
    Memo,
    Blob,
    Currency,
    DateTime,
};

// What N and F fields without decimals and 10 or more characters wide become.
enum class DbfIntFieldMode { asInteger, asLargeInt, asFloat };

// The field kind of a descriptor; nothing for a type letter the dataset does not show.
//   C -> Text; N, F: decimals > 0 -> Float, width < 5 -> SmallInt, 5-9 -> Integer,
//   10 or more -> by `largeIntegerAs`; D -> Date; L -> Boolean; M -> Memo; B, G -> Blob;
//   I -> Integer; T -> DateTime; Y -> Currency.
std::optional<DbfFieldKind> dbfFieldKind(const DbfFieldDef& descriptor,
                                         DbfIntFieldMode largeIntegerAs);

// One field definition of an open dataset: the descriptor and its field number (from 1).
struct DbfFieldDefinition {
    DbfFieldDef descriptor;
    std::size_t number = 0;
    DbfFieldKind kind = DbfFieldKind::Text;

    const std::string& name() const { return descriptor.name; }
    // The text width for Text fields, 0 otherwise.
    std::uint32_t size() const { return kind == DbfFieldKind::Text ? descriptor.width : 0; }
};

// The value of a field in the current record, as text (see dbf_field_value.cpp for the
// forms). `translate`: texts are stored in DOS Cyrillic and shown in Windows Cyrillic.
std::string readFieldText(const DbfHandler& handler, const DbfFieldDefinition& field,
                          bool translate);
void writeFieldText(DbfHandler& handler, const DbfFieldDefinition& field, std::string_view text,
                    bool translate);

// A field of a dataset, reading and writing the current record.
class DbfField {
  public:
    DbfField(DbfDataSet& dataSet, std::size_t index) : dataSet_(&dataSet), index_(index) {}

    const std::string& FieldName() const;
    DbfFieldKind Kind() const;
    std::uint32_t Size() const;
    std::size_t Index() const { return index_; }

    std::string AsString() const;
    // "Dataset not in edit or insert mode" outside edit and insert state.
    void SetAsString(std::string_view text);

  private:
    DbfDataSet* dataSet_;
    std::size_t index_;
};

}  // namespace storage
