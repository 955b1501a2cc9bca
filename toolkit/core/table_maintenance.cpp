// MaintainTable modes 0-3 and 5-7; mode 4 (restructure) lives in table_restructure.cpp.

#include "toolkit/core/table_maintenance.h"

#include <vector>

#include "storage/dataset/dbf_direct_table.h"
#include "storage/dataset/dbf_table_creator.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/number_text.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_exclusive.h"
#include "toolkit/core/table_header.h"
#include "toolkit/core/table_index_rebuild.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/table_restructure.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

const std::string kLineEnd = "\r\n";

bool confirmed(bool silent, const std::string& question) {
    return silent || ui().confirm(question);
}

// Mode 0 (zap) and mode 3 (pack).
bool emptyOrPack(const std::string& tablePath, const std::string& tag, bool silent, bool pack) {
    ExclusiveTable exclusive;
    if (!exclusive.open(tablePath, tag, "")) {
        return false;
    }
    const std::string question =
        cp1251(pack ? "Вы хотите упаковать файл ?" : "Вы хотите обнулить файл ?") + kLineEnd +
        tablePath;
    bool done = false;
    if (confirmed(silent, question)) {
        if (pack) {
            const ProgressScope progress;  // the box goes however the pack ends
            exclusive.table().SetOnStatus(progressReporter(cp1251("Упаковка ") + tablePath));
            try {
                exclusive.table().Pack();
            } catch (...) {
                ui().endProgress();
                throw;
            }
        } else {
            exclusive.table().Zap();
        }
        done = true;
    }
    exclusive.close();
    return done;
}

// The tags of a tag list "name|expression;...", each unique and ascending.
std::vector<TagDefinition> tagDefinitions(const std::string& tagList) {
    std::vector<TagDefinition> tags;
    for (int i = 1;; ++i) {
        const std::string item = FieldOf(tagList, i, ';');
        if (TrimText(item).empty()) {
            break;
        }
        tags.push_back(
            {TrimText(FieldOf(item, 1, '|')), TrimText(FieldOf(item, 2, '|')), "", true, false});
    }
    return tags;
}

// Every tag of `tagList` built into a new production index of the exclusively open
// `table`, which then replaces the old one; a tag whose expression fails is reported
// ("DB07") and left out.
void replaceWithTags(storage::DbfDataSet& table, const std::string& tablePath,
                     const std::string& tagList) {
    replaceProductionIndex(table, tablePath, tagDefinitions(tagList), [](const TagDefinition& tag) {
        ShowInfo(cp1251("DB07 Неверное индексное выражение: ") + tag.expression);
        return true;
    });
}

// Mode 2. The tags are rebuilt aside while the table stays exclusively ours, so the old
// index serves until the new one replaces it. Each tag keeps its whole definition (unique or
// not, direction, filter): a tag that holds every record of a repeated key (partybook's INN
// tag) must not lose all but one of them to a repair.
bool rebuildTags(const std::string& tablePath) {
    ExclusiveTable exclusive;
    if (!exclusive.open(tablePath, "", "", false)) {
        return false;
    }
    bool rebuilt = false;
    try {
        // every tag as the old index states it, or nothing changed: an index that cannot
        // be read, or a tag the table's fields no longer give, is reported and kept
        rebuilt = rebuildProductionIndex(exclusive.table(), tablePath);
    } catch (const storage::DbfError& error) {
        exclusive.close();
        showEngineError(error);
        return false;
    }
    exclusive.close();
    if (!rebuilt && storage::platform::exists(indexFileName(tablePath))) {
        // an index without tags: the table goes on without one
        if (auto header = DirectTableHeader::open(tablePath)) {
            header->setByte(kProductionIndexByte, 0);
            header->write();
        }
        storage::platform::removeFile(indexFileName(tablePath));
    }
    return true;
}

bool readFieldList(const std::string& tablePath, std::string& fieldList) {
    std::optional<storage::DbfDirectTable> table;
    try {
        table.emplace(tablePath, true, true);
    } catch (const storage::DbfError&) {
        ShowInfo(cp1251("DB03 Ошибка открытия файла ") + std::to_string(currentSlot()) + ":" +
                 tablePath);
        return false;
    }
    fieldList.clear();
    for (std::size_t n = 1; n <= table->FieldCount(); ++n) {
        fieldList += table->FieldName(n) + "," + std::string(1, table->FieldType(n)) + "," +
                     TrimText(NumberToText(table->FieldLen(n), 4, 0, 0)) + "," +
                     TrimText(NumberToText(table->FieldDec(n), 2, 0, 0)) + ";";
    }
    return true;
}

bool readTagList(const std::string& tablePath, const std::string& tag, std::string& fieldList) {
    fieldList.clear();
    ExclusiveTable exclusive;
    if (!exclusive.open(tablePath, tag, "")) {
        return false;
    }
    fieldList = exclusive.tagList();
    exclusive.close();
    return true;
}

bool tagIsUnique(const std::string& tablePath, const std::string& tag, std::string& fieldList) {
    fieldList.clear();
    ExclusiveTable exclusive;
    if (!exclusive.open(tablePath, tag, "")) {
        return false;
    }
    bool unique = false;
    storage::DbfDataSet& table = exclusive.table();
    for (std::size_t n = 1; n <= table.TagCount(); ++n) {
        if (TrimText(table.TagName(n)) == TrimText(tag)) {
            unique = table.TagUnique(n);
        }
    }
    exclusive.close();
    return unique;
}

}  // namespace

bool createTableFromList(const std::string& tablePath, const std::string& fieldList,
                         const std::string& tag, const std::string& key, bool silent, bool mark) {
    if (storage::platform::exists(tablePath)) {
        const std::string question = cp1251("Создать новый файл: файл уже сущетвует!!! ") +
                                     kLineEnd + tablePath + kLineEnd +
                                     cp1251("При пересоздании данные будут потеряны. Продолжить ?");
        if (!confirmed(silent, question)) {
            return false;
        }
        storage::platform::removeFile(tablePath);
        storage::platform::removeFile(indexFileName(tablePath));
    }
    storage::DbfTableCreator creator;
    for (int i = 1;; ++i) {
        const std::string item = UpperCyr(FieldOf(fieldList, i, ';'));
        if (item.empty()) {
            break;
        }
        creator.CreateFields.push_back(FieldOf(item, 1, ',') + ";" + FieldOf(item, 2, ',') + ";" +
                                       FieldOf(item, 3, ',') + ";" + FieldOf(item, 4, ','));
    }
    auto table = dataSetFor(tablePath, false);
    table->SetTranslateASCII(true);
    creator.DBFTable = table.get();
    creator.DBFType = storage::DbfTableType::DBaseIII;
    creator.OnOverwrite = [](const std::string& question) { return ui().confirm(question); };
    const bool created = creator.CreateTable();
    table->Close();
    if (!created) {
        return false;
    }
    if (mark) {
        if (auto header = DirectTableHeader::open(tablePath)) {
            header->setByte(kCodePageByte, kDosCyrillicMark);
            header->write();
        }
    }
    if (!TrimText(tag).empty() && !TrimText(key).empty()) {
        BuildTag(tablePath, tag, key, 0);
    }
    return true;
}

void buildTagList(const std::string& tablePath, const std::string& tagList) {
    if (tagDefinitions(tagList).empty()) {
        return;
    }
    auto table = dataSetFor(tablePath, true);
    try {
        table->Open();
    } catch (const storage::DbfError& error) {
        if (error.kind() != storage::DbfErrorKind::LockConflict &&
            error.kind() != storage::DbfErrorKind::Access) {
            throw;
        }
        // another program has the table open: tag by tag, in the index it shares
        for (const TagDefinition& tag : tagDefinitions(tagList)) {
            BuildTag(tablePath, tag.name, tag.expression, 0);
        }
        return;
    }
    try {
        replaceWithTags(*table, tablePath, tagList);
    } catch (...) {
        table->Close();
        throw;
    }
    table->Close();
}

bool MaintainTable(int mode, const std::string& path, std::string& fieldList,
                   const std::string& tag, const std::string& key, bool silent, bool mark) {
    const std::string tablePath = tableFileName(path);
    switch (mode) {
        case 0:
            return emptyOrPack(tablePath, tag, silent, false);
        case 1:
            return createTableFromList(tablePath, fieldList, tag, key, silent, mark);
        case 2:
            return rebuildTags(tablePath);
        case 3:
            return emptyOrPack(tablePath, tag, silent, true);
        case 4:
            return restructureTable(tablePath, fieldList, tag);
        case 5:
            return readFieldList(tablePath, fieldList);
        case 6:
            return readTagList(tablePath, tag, fieldList);
        case 7:
            return tagIsUnique(tablePath, tag, fieldList);
        default:
            return false;
    }
}

}  // namespace toolkit
