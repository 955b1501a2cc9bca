// BuildTag: builds, rebuilds or removes index tags of a table named by its path. Before
// the dataset opens the table, the table's production-index flag (header byte 28) and the
// index file are made to agree: a flag without file is cleared, a file without flag is
// deleted (an index the table does not claim may be stale).

#include <atomic>

#include "storage/dbf/dbf_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_header.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

std::atomic<bool> partybookMessage{false};

// CreateTag; an index file that turns out damaged (it cannot be read as an index) is
// removed and the tag built in a new one: the file only held what the records give again.
void createTagReplacingDamage(storage::DbfDataSet& table, const std::string& indexPath,
                              const std::string& tagName, const std::string& key, int uniqueness) {
    try {
        table.CreateTag(indexPath, tagName, key, "", uniqueness, 0);
    } catch (const storage::DbfError& error) {
        if (error.kind() != storage::DbfErrorKind::Corrupt ||
            !storage::platform::exists(indexPath)) {
            throw;
        }
        storage::platform::removeFile(indexPath);  // CreateTag closed it
        table.CreateTag(indexPath, tagName, key, "", uniqueness, 0);
    }
}

}  // namespace

void UsePartybookIndexMessage(bool on) {
    partybookMessage = on;
}

bool BuildTag(const std::string& path, const std::string& tag, const std::string& key,
              int uniqueness) {
    const std::string tablePath = TableFileName(path);
    const std::string indexPath = IndexFileName(tablePath);
    const std::string tagName = TrimText(tag);
    const std::string keyText = TrimText(key);
    bool missing = !storage::platform::exists(indexPath);

    if (auto header = DirectTableHeader::open(tablePath)) {
        if (missing && header->byte(kProductionIndexByte) != 0) {
            header->setByte(kProductionIndexByte, 0);
            header->write();
        } else if (!missing && header->byte(kProductionIndexByte) == 0) {
            storage::platform::removeFile(indexPath);
            missing = true;
        }
    }

    auto table = DataSetFor(tablePath, false);
    table->SetOnStatus(ProgressReporter(cp1251("Построение индекса ") + tagName));
    if (!keyText.empty()) {
        table->Open();
        if (!missing) {
            try {
                table->OpenIndex(IndexFileList(indexPath), tagName);
                table->DeleteTag(indexPath, tagName);
            } catch (const storage::DbfError& error) {
                // a tag that is not there yet is simply built; a damaged file is replaced
                if (error.kind() == storage::DbfErrorKind::Corrupt) {
                    storage::platform::removeFile(indexPath);
                }
            }
        }
        try {
            createTagReplacingDamage(*table, indexPath, tagName, keyText, uniqueness);
        } catch (const storage::DbfError& error) {
            ui().endProgress();
            if (error.kind() == storage::DbfErrorKind::Argument) {
                ShowInfo(cp1251("DB07 Неверное индексное выражение: ") + keyText);
            } else {
                ShowEngineError(error);
            }
        }
        table->Close();
    } else if (tagName.empty()) {
        if (auto header = DirectTableHeader::open(tablePath)) {
            header->setByte(kProductionIndexByte, 0);
            header->write();
        }
        storage::platform::removeFile(indexPath);
    } else {
        table->Open();
        try {
            table->OpenIndex(IndexFileList(indexPath), tagName);
        } catch (const storage::DbfError&) {
            ShowInfo(cp1251(partybookMessage ? "DB08 Неверный индекс: " : "DB08 Неверный индех: ") +
                     tagName);
        }
        table->DeleteTag(indexPath, tagName);
        table->Close();
    }
    return true;
}

}  // namespace toolkit
