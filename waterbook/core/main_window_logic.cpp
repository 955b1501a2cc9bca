/*
 * Runs the main window's work without the window, in order: startUp, then refresh, details and
 * choose, and finally shutdown. Reads go through SlotRecords on table slot 1. Each read first
 * selects slot 1 and catches storage::DbfError, so the form gets an empty result instead of an
 * exception. Four fields work together: tableReady_ guards every read, listRequest_ and listStamp_
 * let a list be read again after another program changes the table, and handedOff_ makes sure the
 * hand-off file is written at most once by closeWithoutChoice.
 */
#include "waterbook/core/main_window_logic.h"

#include "storage/platform/engine_error.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/main_table_error.h"
#include "toolkit/core/table_reread.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/ui_services.h"
#include "toolkit/core/version_box.h"
#include "waterbook/core/command_line.h"
#include "waterbook/core/slot_records.h"
#include "waterbook/core/startup_settings.h"
#include "waterbook/core/startup_tables.h"
#include "waterbook/core/version_text.h"
#include "waterbook/core/water_body_table.h"
#include "waterbook/core/waterbook_conf.h"

namespace waterbook {

MainWindowLogic::MainWindowLogic(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)), records_(std::make_unique<SlotRecords>()) {}

MainWindowLogic::~MainWindowLogic() = default;

StartUpPlan MainWindowLogic::startUp(const ImportProgress& importProgress) {
    runSettingsSteps(state_);
    StartUpPlan plan;
    // These are cleared before the table steps, so a sequence that stops leaves no table to read
    // and no list to reload.
    tableReady_ = false;
    listRequest_.reset();
    listStamp_ = {};
    const TableStepsResult result =
        runTableSteps(state_, parseCommandLine(arguments_), importProgress);
    if (result == TableStepsResult::Stopped) {
        return plan;
    }
    // The start-up counts as usable only when slot 1 really holds a table; otherwise refresh,
    // reloadList and details return nothing.
    tableReady_ = toolkit::slotTable(kMainSlot) != nullptr;
    plan.completed = true;
    plan.refresh = result == TableStepsResult::Refresh;
    plan.openPicker = state_.listKind == kSeas;
    return plan;
}

void MainWindowLogic::clearHandOff() {
    HandOffExit(handOffFolder());
}

void MainWindowLogic::finishStartUp() {
    userSeparator_.afterStartUp();
}

void MainWindowLogic::setSiteText(std::string siteText) {
    state_.siteText = std::move(siteText);
    listRequest_.reset();
    listStamp_ = {};
}

void MainWindowLogic::reportTableError(const storage::DbfError& error) {
    toolkit::reportMainTableError(error, tableReady_);
}

ListContent MainWindowLogic::refresh(const ListRequest& request) {
    if (!tableReady_) {
        return {};
    }
    // The request is stored before the read, so reloadList can repeat it even when this read
    // throws.
    listRequest_ = request;
    // taken before the read: a change while the list is read shows at the next check
    listStamp_ = toolkit::stampOfTable(tablePath());
    // SlotRecords works on whichever slot is selected, so slot 1 is selected before every read.
    toolkit::SelectSlot(kMainSlot);
    try {
        return loadList(*records_, request);
    } catch (const storage::DbfError& error) {
        reportTableError(error);
        return {};
    }
}

bool MainWindowLogic::tableChanged() const {
    return tableReady_ && toolkit::tableChangedSince(listStamp_);
}

std::optional<ListContent> MainWindowLogic::reloadList() {
    if (!tableReady_ || !listRequest_) {
        return std::nullopt;
    }
    ListContent content;
    std::optional<toolkit::TableFilesStamp> stamp = toolkit::readTableAgain(
        {kMainSlot, tablePath(), kIndexTag}, listStamp_, [&](const toolkit::QuietUi& quiet) {
            content = loadList(*records_, *listRequest_);
            // any message but the one of a site left without rows: the table was not read
            return quiet.messages() <= (content.siteWithoutRows ? 1U : 0U);
        });
    // Without a new stamp, listStamp_ stays as it was, so tableChanged still reports a change and
    // the next check retries.
    if (!stamp) {
        return std::nullopt;
    }
    // The stamp of the successful reread makes tableChanged false until the table changes again.
    listStamp_ = std::move(*stamp);
    return content;
}

std::optional<DetailLabels> MainWindowLogic::details(const std::string& entry) {
    if (!tableReady_) {
        return std::nullopt;
    }
    toolkit::SelectSlot(kMainSlot);
    try {
        return showDetails(*records_, entry);
    } catch (const storage::DbfError& error) {
        reportTableError(error);
        return std::nullopt;
    }
}

ChoiceOutcome MainWindowLogic::choose(const std::string& visibleRow) {
    toolkit::SelectSlot(kMainSlot);
    try {
        // without a usable table nothing can be chosen: the empty hand-off
        const ChoiceOutcome outcome = handOffRow(
            *records_, tableReady_ ? visibleRow : std::string(), state_.siteText, handOffFolder());
        // Only a written choice or an empty selection counts as handed off; any other outcome
        // leaves closeWithoutChoice to write the empty hand-off.
        handedOff_ = outcome == ChoiceOutcome::Written || outcome == ChoiceOutcome::NoSelection;
        return outcome;
    } catch (const storage::DbfError& error) {
        reportTableError(error);
        return ChoiceOutcome::NotFound;
    }
}

bool MainWindowLogic::exit() {
    // The result of HandOffExit is stored, so a failed write is tried again when the window
    // closes.
    handedOff_ = HandOffExit(handOffFolder());
    return handedOff_;
}

void MainWindowLogic::closeWithoutChoice() {
    if (!handedOff_) {
        // The flag is set before writing, so the empty hand-off is attempted only once, even when
        // it fails.
        handedOff_ = true;
        HandOffExit(handOffFolder());
    }
}

std::string MainWindowLogic::handOffFolder() const {
    // before the start-up has read the settings, the process's current directory
    return state_.workingDirectory.empty() ? toolkit::workingDirectory() : state_.workingDirectory;
}

std::string MainWindowLogic::tablePath() const {
    // The folder and the file name are joined as they are, with no separator added.
    return state_.settings.directoriesFolder + kTableFile;
}

std::string MainWindowLogic::versionText() {
    // The callback learns whether the table opened. The directory version is the KVO field of the
    // record found by kVersionRecordId. When the table is closed or the record is missing, the
    // version stays empty.
    return toolkit::versionBoxText(kVersionSlot, tablePath(), kIndexTag, [](bool open) {
        std::optional<std::string> directoryVersion;
        if (open && toolkit::SeekKey(kVersionRecordId, false, true)) {
            directoryVersion = toolkit::FieldText("KVO");
        }
        return versionBoxText(directoryVersion);
    });
}

void MainWindowLogic::shutdown() {
    // Slot 1 is selected first so that CloseTable acts on the main table.
    toolkit::SelectSlot(kMainSlot);
    toolkit::CloseTable();
    userSeparator_.atShutdown();
}

toolkit::ConfProgram MainWindowLogic::confProgram(std::function<void()> restart) {
    toolkit::ConfProgram program;
    program.testFileName = "svogvr.dbf";
    program.officesFile = "bvuovr.dbf";
    program.offices = readOffices;
    program.rebuildIndex = rebuildIndexes;
    program.restart = std::move(restart);
    return program;
}

toolkit::ConfSettings MainWindowLogic::confSettings() {
    // This dereferences settingsFile, which holds a value only after startUp has run
    // runSettingsSteps.
    return {&state_.settings, &*state_.settingsFile};
}

}  // namespace waterbook
