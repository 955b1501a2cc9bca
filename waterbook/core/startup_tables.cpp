#include "waterbook/core/startup_tables.h"

#include <fstream>
#include <iterator>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dataset/dbf_direct_table.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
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

bool HasOpenTable() {
    const storage::DbfDataSet* table = toolkit::SlotTable(kMainSlot);
    return table != nullptr && table->Active();
}

bool HasUpgradedFields() {
    return HasOpenTable() && toolkit::SlotTable(kMainSlot)->FieldDefIndexOf("CUDA") >= 0;
}

void UpgradeTable(const std::string& tablePath) {
    toolkit::BusyCursor busy;
    toolkit::CloseTable();
    std::string fieldList = kFieldList;
    toolkit::MaintainTable(4, tablePath, fieldList, "", "", true, true);
    toolkit::OpenTable(tablePath, kIndexTag);
}

// Step 14: nothing when the file cannot be read.
std::optional<std::string> ReadSiteTree(const std::string& folder) {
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

// Step 8: true when the table is in place.
bool ImportTable(MainWindowState& state, const ImportProgress& progress) {
    const ImportOutcome outcome =
        ImportDirectory(state.settings.directoriesFolder,
                        CentralConnectionString(*state.settingsFile, state.centralServer), progress,
                        state.lists.log);
    if (outcome.result == ImportResult::Failed) {
        std::string text = outcome.message;
        if (!text.empty()) {
            text += "\r\n";
        }
        toolkit::ui().showError(text + NothingWrittenText());
    }
    return outcome.result == ImportResult::Done;
}

TableStepsResult OpenTables(MainWindowState& state, const CommandLine& commandLine,
                            const ImportProgress& progress) {
    const std::string& folder = state.settings.directoriesFolder;
    const std::string tablePath = folder + kTableFile;
    if (!storage::platform::exists(folder + "svogvr.dbf")) {
        // an upgrade of the field list killed between its renames left the rows under the
        // backup and work names: it is finished before anything else looks for the table
        toolkit::FinishInterruptedRestructure(tablePath);
    }
    if (!storage::platform::exists(folder + "svogvr.dbf")) {
        if (!commandLine.buildAllowed) {
            toolkit::ShowInfo(toolkit::cp1251("Укажите в настройке путь к справочникам !!!"));
            return TableStepsResult::Stopped;
        }
        if (!ImportTable(state, progress)) {
            return TableStepsResult::Stopped;
        }
    }
    try {
        // a damaged table is reported once, by name, before anything works on it
        storage::DbfDirectTable readable(tablePath, true, false);
    } catch (const storage::DbfError& error) {
        toolkit::ShowEngineError(error);
        return TableStepsResult::Stopped;
    }
    if (!storage::platform::exists(folder + kIndexFile)) {
        toolkit::BuildTag(tablePath, kIndexTag, kIndexKey, 0);
    }
    if (!storage::platform::exists(folder + kOfficesIndexFile)) {
        toolkit::BuildTag(folder + kOfficesFile, kOfficesTag, kOfficesTag, 0);
    }
    toolkit::SelectSlot(kMainSlot);
    if (!toolkit::OpenTable(tablePath, kIndexTag) && !HasOpenTable()) {
        return TableStepsResult::Stopped;  // reported as "DB03"; nothing to upgrade or list
    }
    if (!HasUpgradedFields()) {
        UpgradeTable(tablePath);
    }
    state.buildAllowed = commandLine.buildAllowed;
    state.siteText = commandLine.siteText;
    state.listKind = commandLine.listKind;
    return TableStepsResult::Done;
}

}  // namespace

TableStepsResult RunTableSteps(MainWindowState& state, const CommandLine& commandLine,
                               const ImportProgress& progress) {
    try {
        if (OpenTables(state, commandLine, progress) == TableStepsResult::Stopped) {
            return TableStepsResult::Stopped;
        }
    } catch (const storage::DbfError& error) {
        toolkit::ShowEngineError(error);
        return TableStepsResult::Stopped;
    }
    if (!toolkit::TrimText(state.siteText).empty()) {
        const std::optional<std::string> tree = ReadSiteTree(state.settings.directoriesFolder);
        if (!tree) {
            toolkit::ui().showError(toolkit::cp1251("Ошибка чтения файла ") +
                                    state.settings.directoriesFolder + kSiteTreeFile);
            return TableStepsResult::Stopped;
        }
        if (std::optional<std::string> completed = CompleteSiteText(*tree, state.siteText)) {
            state.siteText = std::move(*completed);
        }
        if (state.siteText != toolkit::cp1251(kSeasSiteText) && state.listKind != kSeas) {
            return TableStepsResult::Refresh;
        }
    }
    return TableStepsResult::Done;
}

}  // namespace waterbook
