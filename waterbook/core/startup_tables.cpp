#include "waterbook/core/startup_tables.h"

#include <fstream>
#include <iterator>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dataset/dbf_direct_table.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_restructure.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"
#include "waterbook/core/central_connection.h"
#include "waterbook/core/command_line.h"
#include "waterbook/core/site_tree.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

bool hasOpenTable() {
    const storage::DbfDataSet* table = toolkit::slotTable(kMainSlot);
    return table != nullptr && table->Active();
}

bool hasUpgradedFields() {
    return hasOpenTable() && toolkit::slotTable(kMainSlot)->FieldDefIndexOf("CUDA") >= 0;
}

void upgradeTable(const std::string& tablePath) {
    toolkit::BusyCursor busy;
    toolkit::CloseTable();
    std::string fieldList = kFieldList;
    toolkit::MaintainTable(4, tablePath, fieldList, "", "", true, true);
    toolkit::OpenTable(tablePath, kIndexTag);
}

// The site tree "VHU.tvf" of the site completion; nothing when the file cannot be read.
std::optional<std::string> readSiteTree(const std::string& folder) {
    const std::optional<std::string> found =
        storage::platform::findExisting(folder + kSiteTreeFile);
    if (!found) {
        return std::nullopt;
    }
    std::ifstream in(storage::platform::osPath(*found), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The import; true when the table is in place.
bool importTable(MainWindowState& state, const ImportProgress& progress) {
    const ImportOutcome outcome =
        importDirectory(state.settings.directoriesFolder,
                        centralConnectionString(*state.settingsFile, state.centralServer), progress,
                        state.lists.log);
    if (outcome.result == ImportResult::Failed) {
        std::string text = outcome.message;
        if (!text.empty()) {
            text += "\r\n";
        }
        toolkit::ui().showError(text + nothingWrittenText());
    }
    return outcome.result == ImportResult::Done;
}

TableStepsResult openTables(MainWindowState& state, const CommandLine& commandLine,
                            const ImportProgress& progress) {
    const std::string& folder = state.settings.directoriesFolder;
    const std::string tablePath = folder + kTableFile;
    // where the folder's locks stay on this machine the tables are only read (folder_locks.h)
    const bool writable = toolkit::checkFolderLocks(folder);
    if (writable && !storage::platform::exists(folder + "svogvr.dbf")) {
        // an upgrade of the field list killed between its renames left the rows under the
        // backup and work names: it is finished before anything else looks for the table
        toolkit::finishInterruptedRestructure(tablePath);
    }
    if (!storage::platform::exists(folder + "svogvr.dbf")) {
        if (!commandLine.buildAllowed) {
            toolkit::ShowInfo(toolkit::cp1251("Укажите в настройке путь к справочникам !!!"));
            return TableStepsResult::Stopped;
        }
        if (!toolkit::mayWriteTables(
                folder, toolkit::cp1251("загрузка справочника SVOGVR.DBF из центральной базы "
                                        "данных (NEW)")) ||
            !importTable(state, progress)) {
            return TableStepsResult::Stopped;
        }
    }
    try {
        // a damaged table is reported once, by name, before anything works on it
        storage::DbfDirectTable readable(tablePath, true, false);
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        return TableStepsResult::Stopped;
    }
    if (!storage::platform::exists(folder + kIndexFile)) {
        if (!toolkit::mayWriteTables(folder, toolkit::cp1251("построение индекса ") + kIndexFile)) {
            return TableStepsResult::Stopped;  // the list is read in the index's order
        }
        toolkit::BuildTag(tablePath, kIndexTag, kIndexKey, 0);
    }
    // without the offices' index only the settings dialog's office lists stay empty
    if (!storage::platform::exists(folder + kOfficesIndexFile) &&
        toolkit::mayWriteTables(folder,
                                toolkit::cp1251("построение индекса ") + kOfficesIndexFile)) {
        toolkit::BuildTag(folder + kOfficesFile, kOfficesTag, kOfficesTag, 0);
    }
    toolkit::SelectSlot(kMainSlot);
    if (!toolkit::OpenTable(tablePath, kIndexTag)) {
        // reported ("DB03", or a damaged index named with its rebuild): the list is read in
        // the index's order and the upgrade rebuilds the index, so neither can go on
        return TableStepsResult::Stopped;
    }
    if (!hasUpgradedFields()) {
        if (!toolkit::mayWriteTables(
                folder, toolkit::cp1251("обновление списка полей таблицы ") + kTableFile)) {
            return TableStepsResult::Stopped;
        }
        upgradeTable(tablePath);
    }
    state.buildAllowed = commandLine.buildAllowed;
    state.siteText = commandLine.siteText;
    state.listKind = commandLine.listKind;
    return TableStepsResult::Done;
}

}  // namespace

TableStepsResult runTableSteps(MainWindowState& state, const CommandLine& commandLine,
                               const ImportProgress& progress) {
    try {
        if (openTables(state, commandLine, progress) == TableStepsResult::Stopped) {
            return TableStepsResult::Stopped;
        }
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        return TableStepsResult::Stopped;
    }
    if (!toolkit::TrimText(state.siteText).empty()) {
        const std::optional<std::string> tree = readSiteTree(state.settings.directoriesFolder);
        if (!tree) {
            toolkit::ui().showError(toolkit::cp1251("Ошибка чтения файла ") +
                                    state.settings.directoriesFolder + kSiteTreeFile);
            return TableStepsResult::Stopped;
        }
        if (std::optional<std::string> completed = completeSiteText(*tree, state.siteText)) {
            state.siteText = std::move(*completed);
        }
        if (state.siteText != toolkit::cp1251(kSeasSiteText) && state.listKind != kSeas) {
            return TableStepsResult::Refresh;
        }
    }
    return TableStepsResult::Done;
}

}  // namespace waterbook
