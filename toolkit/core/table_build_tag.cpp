// BuildTag: builds, rebuilds or removes index tags of a table named by its path. Before
// the dataset opens the table, the table's production-index flag (header byte 28) and the
// index file are made to agree: a flag without file is cleared, and a file without flag is
// not kept (an index the table does not claim may be stale).
//
// A tag is built with the table held exclusively whenever no other program has it open:
// the whole index (the tags kept and the new one) is then built aside and renamed over the
// old file (table_index_rebuild.h), so that a crash never leaves an index without its
// tags. While another program has the table open, the tag is built in place in the shared
// index file, as that program keeps using it (it sees the new tag at its next operation);
// a crash there leaves the old tag or the new one, never a tag table without it.

#include <algorithm>
#include <mutex>
#include <string>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_header.h"
#include "toolkit/core/table_index_rebuild.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

std::mutex missingTagMutex;

std::string& missingTagText() {
    static std::string text = cp1251("DB08 Неверный индех: ");
    return text;
}

std::string missingTagMessage(const std::string& tagName) {
    const std::lock_guard lock(missingTagMutex);
    return missingTagText() + tagName;
}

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

std::string upperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

void showBadKey(const std::string& key) {
    ShowInfo(cp1251("DB07 Неверное индексное выражение: ") + key);
}

// The index of `table` replaced by one with the tags of a sound index and `wanted`; a
// missing, stale (`keepNone`) or damaged index gives only `wanted`.
bool replaceIndex(storage::DbfDataSet& table, const std::string& tablePath,
                  const std::string& indexPath, const TagDefinition& wanted, bool keepNone) {
    std::vector<TagDefinition> tags;
    if (!keepNone && storage::platform::exists(indexPath)) {
        try {
            table.OpenIndex(indexFileList(indexPath), "");
            tags = openTagDefinitions(table);
        } catch (const storage::DbfError& error) {
            if (error.kind() != storage::DbfErrorKind::Corrupt) {
                throw;
            }
            // a damaged file only held what the records give again
        }
    }
    const auto same = std::find_if(tags.begin(), tags.end(), [&](const TagDefinition& tag) {
        return upperAscii(tag.name) == upperAscii(wanted.name);
    });
    if (same != tags.end()) {
        *same = wanted;
    } else {
        tags.push_back(wanted);
    }
    return replaceProductionIndex(table, tablePath, tags, [&](const TagDefinition& tag) {
        showBadKey(tag.expression);
        return tag.name != wanted.name;  // a kept tag that no longer builds is left out
    });
}

// The tag built with the table held exclusively, the index replaced as a whole. Nothing
// when another program has the table open; false when the index was left as it was.
std::optional<bool> buildAside(const std::string& tablePath, const std::string& indexPath,
                               const TagDefinition& wanted, bool keepNone) {
    auto table = dataSetFor(tablePath, true);
    try {
        table->Open();
    } catch (const storage::DbfError& error) {
        // another program has it open (or it cannot be written): the build in place
        // meets the same refusal, or works in the shared file
        if (error.kind() == storage::DbfErrorKind::LockConflict ||
            error.kind() == storage::DbfErrorKind::Access) {
            return std::nullopt;
        }
        throw;
    }
    bool replaced = false;
    try {
        replaced = replaceIndex(*table, tablePath, indexPath, wanted, keepNone);
    } catch (const storage::DbfError& error) {
        showEngineError(error);  // the old index stays as it was
    }
    table->Close();
    return replaced;
}

// The tag built in place in the index file that other programs share.
// The old tag of that name is not removed first: the index writes the new tree into pages of
// its own and then switches its tag table to it in one write, so a crash leaves the old tag or
// the new one, and the programs that share the file go on reading the old tree until then.
void buildInPlace(const std::string& tablePath, const std::string& indexPath,
                  const std::string& tagName, const std::string& keyText, int uniqueness) {
    auto table = dataSetFor(tablePath, false);
    const ProgressScope progress;
    table->SetOnStatus(progressReporter(cp1251("Построение индекса ") + tagName));
    table->Open();
    try {
        createTagReplacingDamage(*table, indexPath, tagName, keyText, uniqueness);
    } catch (const storage::DbfError& error) {
        ui().endProgress();  // before the message
        if (error.kind() == storage::DbfErrorKind::Argument) {
            showBadKey(keyText);
        } else {
            showEngineError(error);
        }
    }
    table->Close();
}

}  // namespace

void setMissingTagMessage(std::string text) {
    const std::lock_guard lock(missingTagMutex);
    missingTagText() = std::move(text);
}

bool BuildTag(const std::string& path, const std::string& tag, const std::string& key,
              int uniqueness) {
    const std::string tablePath = tableFileName(path);
    const std::string indexPath = indexFileName(tablePath);
    const std::string tagName = TrimText(tag);
    const std::string keyText = TrimText(key);
    bool missing = !storage::platform::exists(indexPath);

    bool stale = false;
    if (auto header = DirectTableHeader::open(tablePath)) {
        if (missing && header->byte(kProductionIndexByte) != 0) {
            header->setByte(kProductionIndexByte, 0);
            header->write();
        } else if (!missing && header->byte(kProductionIndexByte) == 0) {
            stale = true;
        }
    }

    if (!keyText.empty()) {
        const TagDefinition wanted{tagName, keyText, "", uniqueness == 0, false};
        const std::optional<bool> replaced =
            buildAside(tablePath, indexPath, wanted, stale || missing);
        if (!replaced) {
            if (stale) {
                storage::platform::removeFile(indexPath);
            }
            buildInPlace(tablePath, indexPath, tagName, keyText, uniqueness);
        } else if (!*replaced && stale) {
            storage::platform::removeFile(indexPath);
        }
    } else if (tagName.empty()) {
        if (auto header = DirectTableHeader::open(tablePath)) {
            header->setByte(kProductionIndexByte, 0);
            header->write();
        }
        storage::platform::removeFile(indexPath);
    } else {
        auto table = dataSetFor(tablePath, false);
        table->Open();
        try {
            table->OpenIndex(indexFileList(indexPath), tagName);
        } catch (const storage::DbfError&) {
            ShowInfo(missingTagMessage(tagName));
        }
        table->DeleteTag(indexPath, tagName);
        table->Close();
    }
    return true;
}

}  // namespace toolkit
