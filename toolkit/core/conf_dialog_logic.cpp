/*
 * Keeps the state of a settings dialog in which the user picks a folder of directories, an
 * administration and a division from lists the program reads from that folder, and an employee.
 * activate loads the saved folder and item numbers; chooseFolder refills the lists when the folder
 * text changes and tries to keep the earlier choices; choosing an administration refills the
 * divisions. save writes the values to the settings file and the in-memory settings, then restarts
 * the program; rebuildIndex checks the folder before the program rebuilds.
 */
#include "toolkit/core/conf_dialog_logic.h"

#include <charconv>

#include "storage/platform/file_names.h"
#include "toolkit/core/conf_offices.h"
#include "toolkit/core/counting_ui.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_creatable.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/missing_file_text.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {
namespace {

// An item number of the settings file; anything that is not a number selects nothing.
int itemNumber(const std::string& text) {
    // from_chars skips no blanks, so the text is trimmed first; a partial number such as "3a" or
    // one out of int range also gives -1.
    int number = -1;
    const std::string trimmed = TrimText(text);
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
        return -1;
    }
    return number;
}

int selectable(int index, std::size_t count) {
    // Gives -1 for any index outside [0, count), so every index of an empty list selects nothing.
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

}  // namespace

ConfDialogLogic::ConfDialogLogic(ConfProgram program, ConfSettings settings)
    : program_(std::move(program)), settings_(settings) {}

const ConfView& ConfDialogLogic::activate() {
    // The folder gets a trailing separator in both settings and view, since testConnection appends
    // the test file name to the folder text directly.
    settings_.values->directoriesFolder =
        withTrailingSeparator(settings_.values->directoriesFolder);
    view_ = ConfView{};
    view_.folder = settings_.values->directoriesFolder;
    fillOffices(settings_.values->directoriesFolder);
    if (!view_.administrations.empty()) {
        // A saved number that is not a number or is out of range leaves no administration chosen,
        // overriding the first one fillOffices chose.
        chooseAdministration(itemNumber(settings_.file->read("SAVE", "BVU", "0")));
    }
    if (!view_.divisions.empty()) {
        chooseDivision(itemNumber(settings_.file->read("SAVE", "OVR", "0")));
    }
    view_.employee = settings_.file->read("SAVE", "SOTR", "");
    return view_;
}

void ConfDialogLogic::fillOffices(const std::string& folder) {
    // listFolder_ records which folder the lists came from, so chooseFolder can skip refilling for
    // the same text; the selection is reset before the lists are read.
    listFolder_ = folder;
    fullList_.clear();
    view_.administrations.clear();
    chooseAdministration(-1);
    if (!program_.officesFile.empty()) {
        // A missing offices file is reported and leaves the lists empty; a program with no offices
        // file name reads the lists directly.
        const std::string missing = missingFileText(folder, program_.officesFile);
        if (!missing.empty()) {
            ShowInfo(cp1251("Укажите и сохраните путь к справочникам (") + program_.officesFile +
                     ") !!!\r\n" + missing);
            return;
        }
    }
    // No lists from the program also leaves them empty, without a message.
    if (std::optional<std::vector<std::string>> offices = program_.offices(folder)) {
        fullList_ = std::move(*offices);
        view_.administrations = administrationLines(fullList_);
        // The first administration is chosen by default, which fills its divisions.
        chooseAdministration(0);
    }
}

int ConfDialogLogic::keptChoice(const std::vector<std::string>& lines,
                                const std::string& previousLine, int saved) {
    // A line's code runs from column 80 on, and an earlier choice is found again by that code
    // rather than by position. Failing that, the saved number is used, then the first line; an
    // empty list gives -1. Example: saved 5 with three lines gives 0.
    constexpr std::size_t kCodeStart = 80;
    if (previousLine.size() > kCodeStart) {
        const std::string code = previousLine.substr(kCodeStart);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].size() > kCodeStart && lines[i].substr(kCodeStart) == code) {
                return static_cast<int>(i);
            }
        }
    }
    const int savedItem = selectable(saved, lines.size());
    return savedItem >= 0 ? savedItem : selectable(0, lines.size());
}

const ConfView& ConfDialogLogic::chooseFolder(const std::string& folderText) {
    view_.folder = folderText;
    // The comparison is exact, so the same folder written with another case or separator still
    // refills the lists.
    if (folderText == listFolder_) {
        return view_;
    }
    // The chosen lines are taken before fillOffices clears the lists.
    const auto chosen = [](const std::vector<std::string>& lines, int index) {
        return index >= 0 ? lines[static_cast<std::size_t>(index)] : std::string();
    };
    const std::string administration = chosen(view_.administrations, view_.administration);
    const std::string division = chosen(view_.divisions, view_.division);
    fillOffices(folderText);
    chooseAdministration(keptChoice(view_.administrations, administration,
                                    itemNumber(settings_.file->read("SAVE", "BVU", "0"))));
    // Division comes after administration, because choosing an administration replaces the
    // division list.
    chooseDivision(keptChoice(view_.divisions, division,
                              itemNumber(settings_.file->read("SAVE", "OVR", "0"))));
    return view_;
}

const ConfView& ConfDialogLogic::chooseAdministration(int index) {
    view_.administration = selectable(index, view_.administrations.size());
    view_.divisions.clear();
    view_.division = -1;
    if (view_.administration >= 0) {
        view_.divisions = divisionLines(
            fullList_, view_.administrations[static_cast<std::size_t>(view_.administration)]);
        view_.division = view_.divisions.empty() ? -1 : 0;
    }
    return view_;
}

const ConfView& ConfDialogLogic::chooseDivision(int index) {
    view_.division = selectable(index, view_.divisions.size());
    return view_;
}

std::string ConfDialogLogic::testConnection(const std::string& folderText) const {
    if (storage::platform::exists(folderText + program_.testFileName)) {
        return cp1251("Соединение установлено.");
    }
    return cp1251("Ошибка соединения !!!");
}

std::string connectionTestRunningText() {
    return cp1251("Проверка соединения...");
}

bool ConfDialogLogic::save(const std::string& folderText, int administration, int division,
                           const std::string& employee) {
    // Each in-memory value changes only after its write succeeds, so a failure part way leaves
    // them matching what reached the file; no restart follows.
    const std::string folder = TrimText(folderText);
    const std::string bvu = std::to_string(administration);
    const std::string ovr = std::to_string(division);
    const std::string sotr = TrimText(employee);
    try {
        settings_.file->write("PATH", "SP", folder);
        settings_.values->directoriesFolder = folder;
        settings_.file->write("SAVE", "BVU", bvu);
        settings_.values->administration = bvu;
        settings_.file->write("SAVE", "OVR", ovr);
        settings_.values->division = ovr;
        settings_.file->write("SAVE", "SOTR", sotr);
        settings_.values->employee = sotr;
    } catch (const SettingsError& error) {
        ui().showError(error.what());
        return false;
    }
    // beforeRestart is optional and runs before restart.
    if (program_.beforeRestart) {
        program_.beforeRestart();
    }
    program_.restart();
    return true;
}

bool ConfDialogLogic::rebuildIndex() {
    const std::string& folder = settings_.values->directoriesFolder;
    if (!mayWriteTables(folder, cp1251("переиндексация"))) {
        return false;
    }
    // the index is built aside in work files of the folder and renamed over the old one
    if (!filesCreatableIn(folder)) {
        ui().showError(filesNotCreatableText(cp1251("Переиндексация"), folder));
        return false;
    }
    // Any message shown while counted lives marks the rebuild as failed, even when rebuildIndex
    // returns true.
    BusyCursor busy;
    const CountingUi counted;
    const bool rebuilt = program_.rebuildIndex(folder);
    return rebuilt && counted.messages() == 0;  // a rebuild that said something went wrong
}

}  // namespace toolkit
