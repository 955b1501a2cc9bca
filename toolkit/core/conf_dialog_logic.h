#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/directory_settings.h"
#include "toolkit/core/settings_file.h"

// The logic of the settings dialog TfmConf ("Настройка"), shared by both programs: it edits
// the directories folder (PATH/SP), the administration and division (SAVE/BVU, SAVE/OVR,
// item numbers of the two boxes) and the employee (SAVE/SOTR), tests the folder for the
// program's main table, rebuilds the main table's index and re-runs the main window's
// start-up after saving. What differs between the programs is a ConfProgram.
namespace toolkit {

struct ConfProgram {
    // The main table the connection test looks for ("svogvr.dbf", "inn.dbf").
    std::string testFileName;
    // The full administration list (conf_offices.h) of the directories folder; nothing when
    // its source is missing (the program has shown its message then).
    std::function<std::optional<std::vector<std::string>>(const std::string& folder)> offices;
    // The table of the directories folder the administration list is read from, when it
    // comes from one ("bvuovr.dbf"); empty otherwise. When the folder or the table is
    // missing, the dialog says so itself, naming the folder, and leaves `offices` uncalled.
    std::string officesFile;
    // The index rebuild of "Переиндексация" (its BuildTag calls and the reopening of the main
    // table in slot 1); the busy cursor is on meanwhile. False when it failed (the program
    // has shown why).
    std::function<bool(const std::string& folder)> rebuildIndex;
    // Runs after the settings are written and before the start-up (a program may close the
    // current slot's table); may be empty.
    std::function<void()> beforeRestart;
    // The main window's start-up.
    std::function<void()> restart;
};

// The program's settings in memory and the settings file they come from.
struct ConfSettings {
    DirectorySettings* values;
    SettingsFile* file;
};

// What the dialog shows.
struct ConfView {
    std::string folder;                        // Edirsp
    std::vector<std::string> administrations;  // CBbvu
    int administration = -1;
    std::vector<std::string> divisions;  // CBovr
    int division = -1;
    std::string employee;  // Esotr
};

class ConfDialogLogic {
  public:
    ConfDialogLogic(ConfProgram program, ConfSettings settings);

    // Activation: the folder gets its trailing separator (in memory too), the boxes are
    // filled from the full administration list and the saved choices are selected.
    const ConfView& activate();

    // CBbvu click or exit: the divisions of the chosen administration (-1: none), with the
    // first one selected.
    const ConfView& chooseAdministration(int index);
    const ConfView& chooseDivision(int index);

    // A folder chosen with "Bosn": when it differs from the folder the boxes were filled
    // from, they are filled again from its administration list (a folder without one empties
    // them; the program has said why). The administration and division chosen before stay
    // chosen when the new list holds their codes; otherwise the saved items, or else the
    // first ones, are selected, so that boxes with items always have a choice to save.
    const ConfView& chooseFolder(const std::string& folderText);

    // "Проверить соединение": "Соединение установлено." when the folder text followed by
    // the test file names an existing file, "Ошибка соединения !!!" otherwise.
    std::string testConnection(const std::string& folderText) const;

    // "Записать": writes the four keys, updates the settings in memory, runs the start-up.
    // A settings file that cannot be written is reported (ui().showError); the keys not yet
    // written keep their values, in the file and in memory, the start-up does not run, and
    // the result is false.
    bool save(const std::string& folderText, int administration, int division,
              const std::string& employee);

    // "Переиндексация" under the busy cursor; false when it failed or showed any message,
    // when it was refused because the folder's locks do not reach the file server
    // (folder_locks.h), or when the user may not create files in the folder (one error box
    // names the folder and the missing right, and nothing is built).
    bool rebuildIndex();

    const ConfView& view() const { return view_; }
    const std::vector<std::string>& fullList() const { return fullList_; }

  private:
    ConfProgram program_;
    ConfSettings settings_;
    // Fills the boxes from the administration list of `folder`.
    void fillOffices(const std::string& folder);
    // Selects the item of `lines` with the office code of `previousLine`, else `saved`, else
    // the first item.
    static int keptChoice(const std::vector<std::string>& lines, const std::string& previousLine,
                          int saved);

    ConfView view_;
    std::vector<std::string> fullList_;
    // The folder whose administration list fills the boxes.
    std::string listFolder_;
};

// The text of "Проверка соединения..." shown while the test runs.
std::string connectionTestRunningText();

}  // namespace toolkit
