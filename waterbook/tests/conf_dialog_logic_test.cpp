/*
 * Drives ConfDialogLogic against a real waterbook.ini in a temporary folder. The ConfProgram it
 * uses has callbacks that are lambdas recording what they receive. Activation lists
 * administrations and divisions from the office lines and selects the saved choices. Save writes
 * the four keys, updates the in-memory settings and only then calls beforeRestart and restart, in
 * that order. The tests also cover a blocked write, the connection test and the busy state around
 * an index rebuild.
 */
#include "toolkit/core/conf_dialog_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/platform/folder_separator.h"
#include "toolkit/core/conf_offices.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

class ConfLogic : public ::testing::Test {
  protected:
    // The file starts with the directories folder without a trailing separator, no saved choices
    // and an empty employee. settings_ is declared after file_ but is already built when the
    // constructor body runs.
    ConfLogic() : file_(temp_.path() + "/waterbook.ini") {
        file_.createIfMissing({{"PATH", "SP", settings_.directoriesFolder},
                               {"SAVE", "BVU", "0"},
                               {"SAVE", "OVR", "0"},
                               {"SAVE", "SOTR", ""}});
    }

    // Every lambda captures this, so a test can change offices_ or rebuildSucceeds_ between calls.
    // restart reads SOTR back from the file, so the recorded event shows what was already saved
    // when the restart happened.
    ConfDialogLogic makeLogic() {
        ConfProgram program;
        program.testFileName = "svogvr.dbf";
        program.offices = [this](const std::string& folder) {
            seenFolder_ = folder;
            return offices_;
        };
        program.rebuildIndex = [this](const std::string&) {
            busyWhileRebuilding_ = ui_.busyDepth();
            return rebuildSucceeds_;
        };
        program.beforeRestart = [this] { events_.push_back("before"); };
        program.restart = [this] {
            events_.push_back("restart " + file_.read("SAVE", "SOTR", "?"));
        };
        return ConfDialogLogic(program, {&settings_, &file_});
    }

    test_support::TempFolder temp_;
    SettingsFile file_;
    DirectorySettings settings_{temp_.path(), "", "", ""};
    std::string seenFolder_;
    // The tests expect codes ending in "00" to become the three administrations. Each other code
    // becomes a division under the administration that shares its first two digits: 0100 gets 0101
    // and 0102, 0200 gets none, 0300 gets 0301.
    std::optional<std::vector<std::string>> offices_ =
        std::vector<std::string>{officeLine(cp1251("Верхне-Волжское БВУ"), "0100"),
                                 officeLine(cp1251("ОВР по Тверской"), "0101"),
                                 officeLine(cp1251("ОВР по Ярославской"), "0102"),
                                 officeLine(cp1251("Донское БВУ"), "0200"),
                                 officeLine(cp1251("Камское БВУ"), "0300"),
                                 officeLine(cp1251("ОВР по Пермскому"), "0301")};
    std::vector<std::string> events_;
    int busyWhileRebuilding_ = 0;
    bool rebuildSucceeds_ = true;
    RecordingUi ui_;
    ScopedUi installed_{ui_};
};

// BVU=2 selects the third administration (0300), and OVR=0 selects its first and only division
// (0301).
TEST_F(ConfLogic, ActivationFillsTheBoxesAndSelectsTheSavedChoices) {
    file_.write("SAVE", "BVU", "2");
    file_.write("SAVE", "OVR", "0");
    file_.write("SAVE", "SOTR", cp1251("Иванов"));
    ConfDialogLogic logic = makeLogic();
    const ConfView& view = logic.activate();
    EXPECT_EQ(settings_.directoriesFolder, temp_.path() + storage::platform::folderSeparator())
        << "the folder keeps its separator in memory";
    EXPECT_EQ(view.folder, settings_.directoriesFolder);
    EXPECT_EQ(seenFolder_, settings_.directoriesFolder);
    ASSERT_EQ(view.administrations.size(), 3u);
    // Each box line is 84 characters long: the name is padded to 80, and the 4-character code
    // follows it.
    EXPECT_EQ(view.administrations[2].substr(80), "0300");
    EXPECT_EQ(view.administrations[2].size(), 84u);
    EXPECT_EQ(view.administration, 2);
    ASSERT_EQ(view.divisions.size(), 1u);
    EXPECT_EQ(view.divisions[0].substr(80), "0301");
    EXPECT_EQ(view.division, 0);
    EXPECT_EQ(view.employee, cp1251("Иванов"));

    // Choosing an administration rebuilds the division box. With no divisions the selection is -1;
    // otherwise the first division is selected.
    logic.chooseAdministration(1);
    EXPECT_TRUE(logic.view().divisions.empty()) << "an administration without divisions";
    EXPECT_EQ(logic.view().division, -1);
    logic.chooseAdministration(0);
    EXPECT_EQ(logic.view().divisions.size(), 2u);
    EXPECT_EQ(logic.view().division, 0) << "the first division is selected";
}

TEST_F(ConfLogic, SavingWritesTheFourKeysThenRestarts) {
    ConfDialogLogic logic = makeLogic();
    logic.activate();
    // Spaces around the folder and the employee are trimmed before anything is written. The
    // division index is stored as text ("1").
    EXPECT_TRUE(logic.save(cp1251("  /data/Справочники/ "), 0, 1, cp1251(" Петров ")));
    EXPECT_EQ(file_.read("PATH", "SP", "?"), cp1251("/data/Справочники/"));
    EXPECT_EQ(file_.read("SAVE", "BVU", "?"), "0");
    EXPECT_EQ(file_.read("SAVE", "OVR", "?"), "1");
    EXPECT_EQ(settings_.directoriesFolder, cp1251("/data/Справочники/"));
    EXPECT_EQ(settings_.division, "1");
    EXPECT_EQ(settings_.employee, cp1251("Петров"));
    EXPECT_EQ(events_, (std::vector<std::string>{"before", "restart " + cp1251("Петров")}));

    // Saving with the boxes empty writes -1; the next activation selects nothing.
    offices_.reset();
    ConfDialogLogic empty = makeLogic();
    EXPECT_TRUE(empty.activate().administrations.empty());
    empty.save(settings_.directoriesFolder, empty.view().administration, empty.view().division, "");
    EXPECT_EQ(file_.read("SAVE", "BVU", "?"), "-1");
    EXPECT_EQ(file_.read("SAVE", "OVR", "?"), "-1");
    // The -1 saved above wins even though offices now exist, so nothing is selected and no
    // divisions are listed.
    offices_ = std::vector<std::string>{officeLine("A", "0100"), officeLine("B", "0101")};
    ConfDialogLogic again = makeLogic();
    EXPECT_EQ(again.activate().administration, -1);
    EXPECT_TRUE(again.view().divisions.empty());
}

TEST_F(ConfLogic, ASettingsFileThatCannotBeWrittenIsReportedAndNothingRestarts) {
    ConfDialogLogic logic = makeLogic();
    logic.activate();
    // A folder named waterbook.ini.new stops the save from writing the settings file.
    std::filesystem::create_directory(temp_.path() + "/waterbook.ini.new");  // blocks the write
    EXPECT_FALSE(logic.save("/data/other/", 0, 1, ""));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].kind, MessageKind::Error);
    // The single error names the settings file. The file keeps the folder as it was first written
    // (no separator), while memory keeps the form it had after activation.
    EXPECT_EQ(ui_.messages()[0].text, "Unable to write to " + temp_.path() + "/waterbook.ini");
    EXPECT_EQ(file_.read("PATH", "SP", "?"), temp_.path()) << "the file keeps its values";
    EXPECT_EQ(settings_.directoriesFolder, temp_.path() + storage::platform::folderSeparator())
        << "and so does the program";
    EXPECT_TRUE(events_.empty()) << "no start-up over settings that were not saved";
}

// Only the presence of the main table file counts; its content ("not a table") is never checked.
// The file on disk is upper case while testFileName is lower case, and the test expects it to be
// found.
TEST_F(ConfLogic, ConnectionTestLooksForTheMainTableOnly) {
    ConfDialogLogic logic = makeLogic();
    const std::string folder = temp_.path() + "/";
    EXPECT_EQ(logic.testConnection(folder), cp1251("Ошибка соединения !!!"));
    std::ofstream(temp_.path() + "/SVOGVR.DBF") << "not a table";
    EXPECT_EQ(logic.testConnection(folder), cp1251("Соединение установлено."));
    // The folder text is joined to the file name as given, so a folder without a trailing '/'
    // fails.
    EXPECT_EQ(logic.testConnection(temp_.path()), cp1251("Ошибка соединения !!!"))
        << "the folder text is used as it stands";
    EXPECT_TRUE(logic.rebuildIndex());
    // The rebuild callback sees one level of busy state, and the level is back to zero once
    // rebuildIndex returns.
    EXPECT_EQ(busyWhileRebuilding_, 1);
    EXPECT_EQ(ui_.busyDepth(), 0);
    rebuildSucceeds_ = false;
    EXPECT_FALSE(logic.rebuildIndex()) << "the program's failure reaches the dialog";
}

}  // namespace
}  // namespace toolkit
