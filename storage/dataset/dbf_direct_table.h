#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "storage/dbf/dbf_table.h"

namespace storage {

// A table's structure read without a dataset: opened at once (shared or not, for reading
// or also writing) and standing on its first record. Fields are numbered from 1; a number
// out of range gives an empty name, type letter 0 and 0.
class DbfDirectTable {
  public:
    DbfDirectTable(const std::string& fileName, bool shared, bool readWrite,
                   const std::string& key = {});

    std::size_t FieldCount() const { return table_->fieldCount(); }
    std::string FieldName(std::size_t n) const;
    char FieldType(std::size_t n) const;
    unsigned FieldLen(std::size_t n) const;
    // 0 for C fields.
    unsigned FieldDec(std::size_t n) const;

  private:
    const DbfFieldDef* field(std::size_t n) const;

    std::unique_ptr<DbfTable> table_;
};

}  // namespace storage
