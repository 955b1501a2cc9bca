/*
 * Carries the main window's work without the window. startUp reads the settings, waits on locks,
 * checks the folder's locks, finds or imports INN.DBF and opens it in the main slot. Only after
 * all of that does it set tableReady_, which every later read checks first. loadList keeps the
 * filter and a stamp of the table; tableChanged compares against that stamp, and reloadList
 * repeats the read with the same filter, replacing the stamp only after a clean read. choose,
 * leave, closeWithoutChoice and handOffNothing share handedOff_, so closing without a choice
 * writes the empty hand-off only when nothing was written for this run.
 */
#include "partybook/core/main_window_logic.h"

#include "partybook/core/filter_state.h"
#include "partybook/core/hand_off.h"
#include "partybook/core/list_loader.h"
#include "partybook/core/office_entries.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/spreadsheet_import.h"
#include "partybook/core/version_text.h"
#include "storage/platform/engine_error.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/lock_wait.h"
#include "toolkit/core/main_table_error.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_reread.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/ui_services.h"
#include "toolkit/core/version_box.h"

namespace partybook {
namespace {

// The tag name as an owned string for the toolkit calls that take one.
std::string tagName() {
    return std::string(kInnTag);
}

// The fixed parts are converted to Windows-1251 before the table path is joined between them.
std::string orderedReadMessage(const std::string& tablePath) {
    return toolkit::cp1251("Список не прочитан: таблицу ") + tablePath +
           toolkit::cp1251(
               " во время чтения заменяла другая программа или рабочая станция. "
               "Повторите позже.");
}

}  // namespace

MainWindowLogic::MainWindowLogic(std::vector<std::string> arguments) {
    // Only the first argument is kept; an empty list leaves argument_ unset, and restoreFilters
    // then receives no argument.
    if (!arguments.empty()) {
        argument_ = arguments.front();
    }
    // Set at construction, before any table is opened, so a missing-tag report during startUp
    // already carries this text.
    toolkit::setMissingTagMessage(toolkit::cp1251("DB08 Неверный индекс: "));
}

MainWindowLogic::~MainWindowLogic() = default;

bool MainWindowLogic::startUp() {
    // Clears what an earlier start-up left, so a restart begins with no usable table, no list
    // filter and no stamp.
    tableReady_ = false;
    listFilter_.reset();
    listStamp_ = {};
    try {
        workingDirectory_ = toolkit::workingDirectory();
        settings_ = readSettings(workingDirectory_);
        file_ = std::make_unique<toolkit::SettingsFile>(settingsPath(workingDirectory_));
    } catch (const toolkit::SettingsError& error) {
        toolkit::ui().showError(error.what());
        return false;
    }
    // installLockWait needs the settings file, so it follows the creation of file_.
    toolkit::installLockWait(*file_);
    // where the folder's locks stay on this machine the table is only read (folder_locks.h)
    toolkit::checkFolderLocks(settings_.shared.directoriesFolder);
    // On false the sequence stops with tableReady_ still false, so nothing reads slot 1.
    if (!directoryTableReady(settings_, argument_)) {
        return false;
    }
    const std::string path = innTablePath(settings_);
    try {
        // Import and open share one handler: a DbfError from either is shown and stops the
        // start-up with tableReady_ still false.
        if (!importDirectory(settings_.shared.directoriesFolder, workingDirectory_)) {
            return false;
        }
        // OpenTable is given no slot, so kMainSlot is selected first.
        toolkit::SelectSlot(kMainSlot);
        if (!toolkit::OpenTable(path, tagName())) {
            return false;
        }
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        return false;
    }
    // Set before the filters are restored: restoreFilters decides the return value, but the table
    // is usable either way.
    tableReady_ = true;
    return restoreFilters(boxes_, settings_.filterAtExit, settings_.shared.administration,
                          argument_);
}

// Asks for the working directory afresh rather than using workingDirectory_, which only startUp
// and confSettings set.
void MainWindowLogic::clearHandOff() {
    try {
        writeHandOff(toolkit::workingDirectory(), emptyHandOffText());
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
    }
}

void MainWindowLogic::reportTableError(const storage::DbfError& error) {
    // tableReady_ goes along so that a table found damaged can be marked unusable, which stops
    // later reads.
    toolkit::reportMainTableError(error, tableReady_);
}

RowList MainWindowLogic::loadList(bool byName, const std::string& searchText) {
    if (!tableReady_) {
        return {};
    }
    // The filter is stored before the read, so even after a failed read reloadList repeats with
    // it.
    listFilter_ = listFilterOf(boxes_, byName, searchText);
    // taken before the read: a change while the list is read shows at the next check
    listStamp_ = toolkit::stampOfTable(innTablePath(settings_));
    try {
        // Both catches below return an empty list.
        return loadRows(table_, *listFilter_);
    } catch (const storage::DbfError& error) {
        reportTableError(error);
        return {};
    } catch (const OrderedReadGaveUp&) {
        toolkit::ui().showError(orderedReadMessage(innTablePath(settings_)));
        return {};
    }
}

bool MainWindowLogic::tableChanged() const {
    return tableReady_ && toolkit::tableChangedSince(listStamp_);
}

// readTableAgain gets the slot, path, tag, the old stamp and a reading callback; it yields a new
// stamp only when that read succeeds.
std::optional<RowList> MainWindowLogic::reloadList(std::optional<RowOrder> order) {
    // No list loaded yet means no filter to repeat.
    if (!tableReady_ || !listFilter_) {
        return std::nullopt;
    }
    RowList rows;
    std::optional<toolkit::TableFilesStamp> stamp =
        toolkit::readTableAgain({kMainSlot, innTablePath(settings_), tagName()}, listStamp_,
                                [&](const toolkit::QuietUi& quiet) {
                                    try {
                                        rows = loadRows(table_, *listFilter_);
                                    } catch (const OrderedReadGaveUp&) {
                                        return false;  // the list stays; the next check reads
                                    }
                                    // A read that raised any suppressed message counts as failed,
                                    // so a partial list is never shown.
                                    return quiet.messages() == 0;
                                });
    if (!stamp) {
        return std::nullopt;
    }
    // The stamp advances only after a clean read; otherwise the old one stays and the next check
    // tries again.
    listStamp_ = std::move(*stamp);
    // Rows arrive in tag order; the form's current sort is applied again when given.
    if (order) {
        rows.sort(*order);
    }
    return rows;
}

std::string MainWindowLogic::rowKey(const std::string& row) {
    // Joins the columns as they stand in the row, padding included, so in a full-width row each
    // part keeps its width (14, 200 and 4) and one part cannot run into the next.
    return std::string(rowColumn(row, column::kInn)) + std::string(rowColumn(row, column::kName)) +
           std::string(rowColumn(row, column::kBvu));
}

void MainWindowLogic::chooseAdministration(int position) {
    // These forwards change boxes_ in place through the free functions of the same name.
    partybook::chooseAdministration(boxes_, position);
}

void MainWindowLogic::chooseRegion(int position) {
    partybook::chooseRegion(boxes_, position);
}

void MainWindowLogic::clearAdministration() {
    partybook::clearAdministration(boxes_);
}

void MainWindowLogic::clearRegion() {
    partybook::clearRegion(boxes_);
}

void MainWindowLogic::setRegionOrder(bool byCode) {
    partybook::setRegionOrder(boxes_, byCode);
}

SelectionContext MainWindowLogic::selectionContext() {
    // Hands out references to table_, the settings file and boxes_; it dereferences file_, which
    // choose and leave check first.
    return {table_, *file_, workingDirectory_, boxes_};
}

WindowAfter MainWindowLogic::choose(const std::string* selectedRow) {
    // No settings file means the start-up stopped early; the empty hand-off is written and its
    // outcome returned.
    if (!file_) {
        return handOffNothing();
    }
    WindowAfter after = WindowAfter::StayOpen;
    try {
        // without a usable table nothing can be chosen: the empty hand-off
        after = chooseRow(selectionContext(), tableReady_ ? selectedRow : nullptr);
    } catch (const storage::DbfError& error) {
        // After an engine error, after stays StayOpen and the window remains.
        reportTableError(error);
    }
    // Only a closing outcome counts as handed off; closeWithoutChoice then writes nothing more.
    handedOff_ = after == WindowAfter::Close;
    return after;
}

WindowAfter MainWindowLogic::leave() {
    if (!file_) {
        return handOffNothing();
    }
    const WindowAfter after = leaveWithoutChoice(selectionContext());
    handedOff_ = after == WindowAfter::Close;
    return after;
}

void MainWindowLogic::closeWithoutChoice() {
    if (!handedOff_) {
        handOffNothing();
    }
}

WindowAfter MainWindowLogic::handOffNothing() {
    handedOff_ = true;
    try {
        // workingDirectory_ is empty when startUp never reached it, so the folder is asked for
        // again.
        writeHandOff(workingDirectory_.empty() ? toolkit::workingDirectory() : workingDirectory_,
                     emptyHandOffText());
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        // Cleared on failure so that a later close tries the write again, and the window stays
        // open.
        handedOff_ = false;
        return WindowAfter::StayOpen;
    }
    return WindowAfter::Close;
}

std::optional<WaterUser> MainWindowLogic::recordForDetails(const std::string& selectedRow) {
    if (!tableReady_) {
        return std::nullopt;
    }
    try {
        // locateForDetails positions slot 1's table on the row's record; only then is the current
        // record taken.
        if (locateForDetails(table_, selectedRow)) {
            return table_.record();
        }
    } catch (const storage::DbfError& error) {
        reportTableError(error);
    }
    return std::nullopt;
}

toolkit::DirectorySettings MainWindowLogic::detailsSettings() const {
    // the form's boxes start at the first office when the file names none
    if (!file_) {
        return {"", "0", "0", ""};
    }
    // Read from the file on each call, with "0" passed as the default.
    return toolkit::readDirectorySettings(*file_, workingDirectory_, "0");
}

std::string MainWindowLogic::versionText() {
    // The toolkit handles the version table in kVersionSlot; the callback learns whether it opened
    // and reads through the slot only then, else it passes null.
    return toolkit::versionBoxText(kVersionSlot, innTablePath(settings_), tagName(), [](bool open) {
        SlotRowSource directory(kVersionSlot);
        return versionBoxText(open ? &directory : nullptr);
    });
}

void MainWindowLogic::shutdown() {
    // CloseTable takes no slot, so the main slot is selected first.
    toolkit::SelectSlot(kMainSlot);
    toolkit::CloseTable();
}

toolkit::ConfProgram MainWindowLogic::confProgram(std::function<void()> restart) {
    toolkit::ConfProgram program;
    program.testFileName = "inn.dbf";
    // The folder argument is ignored; the built-in office entries are always offered.
    program.offices = [](const std::string&) {
        return std::optional<std::vector<std::string>>(officeEntries());
    };
    program.rebuildIndex = [](const std::string& folder) {
        const std::string path = folder + std::string(kInnTable);
        toolkit::SelectSlot(kMainSlot);
        // The table is closed before the tag is rebuilt, and only if the slot holds one.
        if (toolkit::slotTable(kMainSlot) != nullptr) {
            toolkit::CloseTable();
        }
        bool rebuilt = true;
        try {
            // A failed build is shown, but the table is still reopened; the result is true only
            // when both the build and the open worked.
            toolkit::BuildTag(path, tagName(), std::string(kInnTagKey), 1);
        } catch (const storage::DbfError& error) {
            toolkit::showEngineError(error);
            rebuilt = false;
        }
        return toolkit::OpenTable(path, tagName()) && rebuilt;
    };
    program.beforeRestart = [] {
        // Closes whatever slot is current, which need not be the main one.
        if (toolkit::slotTable(toolkit::currentSlot()) != nullptr) {
            toolkit::CloseTable();
        }
    };
    program.restart = std::move(restart);
    return program;
}

toolkit::ConfSettings MainWindowLogic::confSettings() {
    if (!file_) {  // the start-up stopped before it read the settings
        workingDirectory_ = toolkit::workingDirectory();
        file_ = std::make_unique<toolkit::SettingsFile>(settingsPath(workingDirectory_));
    }
    // Pointers into settings_ and file_: valid while this object lives and file_ is not replaced.
    return {&settings_.shared, file_.get()};
}

}  // namespace partybook
