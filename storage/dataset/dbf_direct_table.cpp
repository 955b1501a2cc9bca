/*
 * Opens a table directly when constructed, using the given key, and moves to its top record. The
 * field accessors go through field(), which maps a 1-based number to a descriptor. An out-of-range
 * number becomes nullptr, so the accessors return an empty name, type 0 or width 0.
 */
#include "storage/dataset/dbf_direct_table.h"

namespace storage {

DbfDirectTable::DbfDirectTable(const std::string& fileName, bool shared, bool readWrite,
                               const std::string& key)
    : table_(std::make_unique<DbfTable>(fileName, shared, readWrite)) {
    table_->open(key);
    table_->go(kDbfGoTop);
}

// n = 0 and n above fieldCount() give nullptr; n = 1 is fields()[0].
const DbfFieldDef* DbfDirectTable::field(std::size_t n) const {
    return n >= 1 && n <= table_->fieldCount() ? &table_->fields()[n - 1] : nullptr;
}

std::string DbfDirectTable::FieldName(std::size_t n) const {
    const DbfFieldDef* f = field(n);
    return f != nullptr ? f->name : std::string();
}

char DbfDirectTable::FieldType(std::size_t n) const {
    const DbfFieldDef* f = field(n);
    return f != nullptr ? f->type : '\0';
}

unsigned DbfDirectTable::FieldLen(std::size_t n) const {
    const DbfFieldDef* f = field(n);
    return f != nullptr ? f->width : 0;
}

unsigned DbfDirectTable::FieldDec(std::size_t n) const {
    const DbfFieldDef* f = field(n);
    // C fields report 0 decimals whatever the descriptor holds.
    return f != nullptr && f->type != 'C' ? f->decimals : 0;
}

}  // namespace storage
