#include "toolkit/core/table_exclusive.h"

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {

std::unique_ptr<storage::DbfDataSet> dataSetFor(const std::string& tablePath, bool exclusive) {
    auto table = std::make_unique<storage::DbfDataSet>();
    table->SetDatabaseName(folderOf(tablePath));
    table->SetTableName(fileNameOf(tablePath));
    table->SetExclusive(exclusive);
    return table;
}

bool ExclusiveTable::open(const std::string& tablePath, const std::string& tag,
                          const std::string& tagList, bool withIndex) {
    table_ = dataSetFor(tablePath, true);
    try {
        table_->Open();
    } catch (const storage::DbfError& error) {
        table_.reset();
        std::string text = cp1251("DB03 Ошибка открытия файла ") + std::to_string(currentSlot()) +
                           ":" + tablePath + "(" + tagList + ")";
        // why, in the user's words: in use by another workstation or program (wait and try
        // again), no rights, damaged, or the folder's mount has to change
        text += "\r\n" + engineErrorText(error);
        ShowInfo(text);
        return false;
    }
    const std::string indexPath = indexFileName(tablePath);
    if (withIndex && storage::platform::exists(indexPath)) {
        try {
            table_->OpenIndex(indexFileList(indexPath), tag);
        } catch (const storage::DbfError&) {
            // the table stays usable in natural order
        }
    }
    return true;
}

std::string ExclusiveTable::tagList() const {
    std::string list;
    for (std::size_t n = 1; n <= table_->TagCount(); ++n) {
        list += table_->TagName(n) + "|" + table_->TagExpression(n) + ";";
    }
    return list;
}

void ExclusiveTable::close() {
    if (table_) {
        table_->Close();
        if (const auto& failed = table_->CloseError()) {
            showEngineError(*failed);  // a header or lock the close could not write or release
        }
        table_.reset();
    }
}

}  // namespace toolkit
