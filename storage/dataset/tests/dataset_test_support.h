#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/platform/this_process.h"

// Helpers of the dataset tests: a temporary folder that goes with the test, tables made
// through the engine, and whole-file reads.
namespace datasettest {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::random_device random;
        path_ = root / ("dataset-test-" + std::to_string(storage::platform::processId()) + "-" +
                        std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string folder() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A closed dataset on folder/name.
inline std::unique_ptr<storage::DbfDataSet> dataSet(const TempDir& dir, const std::string& name,
                                                    bool exclusive = false) {
    auto table = std::make_unique<storage::DbfDataSet>();
    table->SetDatabaseName(dir.folder());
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
