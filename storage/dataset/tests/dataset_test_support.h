#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/tests/support/error_of.h"
#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"

// Helpers of the dataset tests: the shared temporary folder, whole-file reads and error
// messages, and tables made through the engine.
namespace datasettest {

using TempDir = storagetest::TempFolder;
using storagetest::errorOf;
using storagetest::readText;

// A closed dataset on folder/name.
inline std::unique_ptr<storage::DbfDataSet> dataSet(const TempDir& dir, const std::string& name,
                                                    bool exclusive = false) {
    auto table = std::make_unique<storage::DbfDataSet>();
    table->SetDatabaseName(dir.path());
    table->SetTableName(name);
    table->SetExclusive(exclusive);
    return table;
}

// Creates folder/name with `fields` and appends `rows` (texts by field position), then
// marks the records numbered in `deleted` (from 1) deleted.
inline void makeTable(const TempDir& dir, const std::string& name,
                      const std::vector<storage::DbfNewField>& fields,
                      const std::vector<std::vector<std::string>>& rows,
                      const std::vector<std::uint32_t>& deleted = {}) {
    storage::DbfTableBuilder::create(dir.file(name), fields);
    auto table = dataSet(dir, name, true);
    table->SetTranslateASCII(false);
    table->Open();
    for (const auto& row : rows) {
        table->Append();
        for (std::size_t i = 0; i < row.size(); ++i) {
            table->Fields(i).SetAsString(row[i]);
        }
        table->Post();
    }
    for (const std::uint32_t n : deleted) {
        table->handler().go(static_cast<std::int32_t>(n));
        table->handler().markDeleted();
    }
}

// The value of field 0 of every record the dataset shows, in its order.
inline std::vector<std::string> walk(storage::DbfDataSet& table) {
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next()) {
        values.push_back(table.Fields(0).AsString());
    }
    return values;
}

}  // namespace datasettest
