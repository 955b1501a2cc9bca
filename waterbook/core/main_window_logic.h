#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/platform/engine_error.h"
#include "toolkit/core/conf_dialog_logic.h"
#include "toolkit/core/table_files_stamp.h"
#include "waterbook/core/detail_labels.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/core/hand_off.h"
#include "waterbook/core/list_refresh.h"
#include "waterbook/core/main_window_state.h"
#include "waterbook/core/user_separator_switch.h"
#include "waterbook/core/water_body_records.h"

// What the main window TfmMain does, without the window: the start-up sequence over the
// settings and the tables, the refresh, the details, the hand-off, the version box and the
// shutdown. The form calls these and shows what they return.
namespace waterbook {

// What the window does after the start-up has settled the settings and the tables.
struct StartUpPlan {
    bool completed = false;   // no step stopped the sequence
    bool refresh = false;     // the command line named a site: fill the list
    bool openPicker = false;  // the seas were asked for: open the site picker (then refresh)
};

class MainWindowLogic {
  public:
    // `arguments`: the program's command-line arguments after its name, Windows-1251.
    explicit MainWindowLogic(std::vector<std::string> arguments);
    ~MainWindowLogic();
    MainWindowLogic(const MainWindowLogic&) = delete;
    MainWindowLogic& operator=(const MainWindowLogic&) = delete;

    // The start-up: the settings file read (created when missing) and the process-wide
    // decimal separator set to "."; the tables opened (built, imported or upgraded where
    // needed); the site text and list kind taken from the command line. A step that stops
    // leaves an empty plan.
    StartUpPlan startUp(const ImportProgress& importProgress = {});
    // The program's start, before the window shows: the empty hand-off of "Выход" replaces an
    // earlier run's choice, so that a calling program that reads the file after a kill never
    // takes that choice for this run's. A failure is shown.
    void clearHandOff();
    // The start-up's last step, once the list is filled and the site picker closed, when
    // no step stopped the sequence: the user's regional decimal separator "," becomes "."
    // (user_separator_switch.h).
    void finishStartUp();

    // The site text shown in EVHU, as the site picker chose it (empty: no site). The list
    // read before is forgotten: a change of the table no longer reads it again.
    void setSiteText(std::string siteText);

    ListContent refresh(const ListRequest& request);
    // Whether another program changed the table since the list was read by `refresh`.
    bool tableChanged() const;
    // The list read again with the request of the last refresh, after another program changed
    // the table: no message box. Nothing when no list was read or the table could not be read
    // now (the next check tries again).
    std::optional<ListContent> reloadList();
    std::optional<DetailLabels> details(const std::string& entry);
    ChoiceOutcome choose(const std::string& visibleRow);
    bool exit();
    // The window closes in another way (its title bar, Alt+F4): unless a choice or "Выход"
    // has written the hand-off file, it gets the empty hand-off of "Выход", so that the
    // calling program never reads an old choice. A failure is shown; the window closes.
    void closeWithoutChoice();
    std::string versionText();
    // Closes slot 1 and gives the user's decimal separator back its "," (FormClose).
    void shutdown();

    // The settings dialog's part of waterbook; `restart` is the window's start-up.
    toolkit::ConfProgram confProgram(std::function<void()> restart);
    toolkit::ConfSettings confSettings();

    MainWindowState& state() { return state_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // Whether slot 1 holds the open table and no read of it has found it damaged; without
    // it the list stays empty and nothing reads the table.
    bool tableReady() const { return tableReady_; }

  private:
    std::string handOffFolder() const;
    std::string tablePath() const;
    // Shows an engine error of slot 1's table; a damaged table is not read again.
    void reportTableError(const storage::DbfError& error);

    std::vector<std::string> arguments_;
    MainWindowState state_;
    std::unique_ptr<WaterBodyRecords> records_;
    bool handedOff_ = false;  // the hand-off file has been written for this run
    bool tableReady_ = false;
    std::optional<ListRequest> listRequest_;  // of the list shown
    toolkit::TableFilesStamp listStamp_;      // of the table as the list was read
    UserSeparatorSwitch userSeparator_;
};

}  // namespace waterbook
