#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "partybook/core/details_view.h"
#include "partybook/core/filter_boxes.h"
#include "partybook/core/list_loader.h"
#include "partybook/core/row_list.h"
#include "partybook/core/selection.h"
#include "partybook/core/slot_row_source.h"
#include "partybook/core/startup_settings.h"
#include "storage/platform/engine_error.h"
#include "toolkit/core/conf_dialog_logic.h"
#include "toolkit/core/settings_file.h"
#include "toolkit/core/table_files_stamp.h"

// What the main window TfmMain of partybook does, without the window: the start-up
// sequence over the settings file and INN.DBF, loading the list, the hand-off, the record
// for the details form, the version box, the settings dialog's part and the shutdown.
// The form calls these and shows what they return.
namespace partybook {

class MainWindowLogic {
  public:
    // `arguments`: the command-line arguments after the program's name, Windows-1251.
    explicit MainWindowLogic(std::vector<std::string> arguments);
    ~MainWindowLogic();
    MainWindowLogic(const MainWindowLogic&) = delete;
    MainWindowLogic& operator=(const MainWindowLogic&) = delete;

    // The start-up: the settings read (the file created when missing) and the wait for
    // another workstation's lock set from them (toolkit/core/lock_wait.h); the folder's locks
    // checked (toolkit/core/folder_locks.h: where they stay on this machine, the user is told
    // once and nothing is built); INN.DBF found (or built from the spreadsheet with "NEW") and
    // opened in slot 1 with tag IND; the filters restored from [EXIT] BR (or [SAVE] BVU) and
    // the command line. True when the window is to load the list; false when a step stopped
    // the sequence (its message was shown).
    bool startUp();
    // The program's start, before the window shows: four empty lines replace an earlier run's
    // choice in "Sel_VP.prm", so that a calling program that reads the file after a kill never
    // takes that choice for this run's. A failure is shown.
    void clearHandOff();

    // The rows of INN.DBF that pass the boxes and the name filter (`CBfil` with `EP`), in
    // tag order. An engine error is shown and gives the rows read so far.
    RowList loadList(bool byName, const std::string& searchText);
    // Whether another program changed INN.DBF since the list was loaded.
    bool tableChanged() const;
    // The list loaded again with the filter of the last load, after another program changed
    // INN.DBF: no message box; in tag order, or re-ordered by `order`. Nothing when no list was
    // loaded or the table could not be read now (the next check tries again).
    std::optional<RowList> reloadList(std::optional<RowOrder> order);
    // What identifies a listed row's record when the list is loaded again: its INN, name and
    // office.
    static std::string rowKey(const std::string& row);

    // "Выбрать" with the selected row (null: none); "Выход".
    WindowAfter choose(const std::string* selectedRow);
    WindowAfter leave();
    // The window closes in another way (its title bar, Alt+F4): unless a choice or "Выход"
    // has written "Sel_VP.prm", it gets the four empty lines, so that the calling program
    // never reads an old choice. A failure is shown; the window closes.
    void closeWithoutChoice();

    // "Изменить": the record of the row, located in slot 1; nothing after a failure (its
    // message was shown).
    std::optional<WaterUser> recordForDetails(const std::string& selectedRow);
    // The [SAVE] values the details form starts from (read from the file now).
    toolkit::DirectorySettings detailsSettings() const;

    // The text of the version box, read through slot 7.
    std::string versionText();

    // FormClose: closes the table of slot 1.
    void shutdown();

    // The settings dialog's part of partybook; `restart` is the window's start-up.
    toolkit::ConfProgram confProgram(std::function<void()> restart);
    toolkit::ConfSettings confSettings();

    // The administration and region boxes, and the changes the user makes to them.
    const FilterBoxes& boxes() const { return boxes_; }
    void chooseAdministration(int position);
    void chooseRegion(int position);
    void clearAdministration();
    void clearRegion();
    void setRegionOrder(bool byCode);
    const PartybookSettings& settings() const { return settings_; }
    const std::string& workingDirectory() const { return workingDirectory_; }
    const std::optional<std::string>& argument() const { return argument_; }

  private:
    SelectionContext selectionContext();
    // Shows an engine error of slot 1's table; a damaged table is not read again.
    void reportTableError(const storage::DbfError& error);
    // The four empty lines, also when the settings could not be read.
    WindowAfter handOffNothing();

    std::optional<std::string> argument_;
    std::string workingDirectory_;
    PartybookSettings settings_;
    std::unique_ptr<toolkit::SettingsFile> file_;
    FilterBoxes boxes_;
    SlotRowSource table_{kMainSlot};
    bool handedOff_ = false;  // "Sel_VP.prm" has been written for this run
    // Slot 1 holds INN.DBF and no read of it has found it damaged; without it the list stays
    // empty and nothing reads the table.
    bool tableReady_ = false;
    std::optional<ListFilter> listFilter_;  // of the list shown
    toolkit::TableFilesStamp listStamp_;    // of INN.DBF as the list was loaded
};

}  // namespace partybook
