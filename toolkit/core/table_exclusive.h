#pragma once

#include <memory>
#include <string>

#include "storage/dataset/dbf_data_set.h"

namespace toolkit {

// A table opened exclusively for maintenance. open() shows "DB03 ... (tagList)" followed by
// the cause (engineErrorText: "Таблица занята другой рабочей станцией или программой: ..."
// when another program or slot has the table open) and gives false; the production index, when it
// exists, is opened with `tag` as the order (failures ignored), unless `withIndex` is false
// (a rebuild that reads the index file itself).
class ExclusiveTable {
  public:
    bool open(const std::string& tablePath, const std::string& tag, const std::string& tagList,
              bool withIndex = true);
    storage::DbfDataSet& table() { return *table_; }
    // "name|expression;" for every tag of the open index files.
    std::string tagList() const;
    void close();

  private:
    std::unique_ptr<storage::DbfDataSet> table_;
};

// A dataset on `tablePath` (folder and file name), closed.
std::unique_ptr<storage::DbfDataSet> dataSetFor(const std::string& tablePath, bool exclusive);

}  // namespace toolkit
