#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "toolkit/core/conf_dialog_logic.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"

// "Переиндексация" of the settings dialog is called done only when it was: never after a
// message of the rebuild, never in a folder where the user cannot create its work files.
namespace toolkit {
namespace {

class ConfRebuild : public ::testing::Test {
  protected:
    ConfRebuild() : file_(temp_.path() + "/partybook.ini") {
        file_.createIfMissing({{"PATH", "SP", folder_}});
    }

    ConfDialogLogic logic(std::function<bool()> rebuild) {
        ConfProgram program;
        program.testFileName = "inn.dbf";
        program.offices = [](const std::string&) {
            return std::optional<std::vector<std::string>>(std::vector<std::string>{});
        };
        program.rebuildIndex = [this, rebuild](const std::string&) {
            ++rebuilds_;
            return rebuild();
        };
        program.restart = [] {};
        return ConfDialogLogic(program, {&settings_, &file_});
    }

    test_support::TempFolder temp_;
    std::string folder_ = cp1251(temp_.path() + "/");
    SettingsFile file_;
    DirectorySettings settings_{folder_, "", "", ""};
    int rebuilds_ = 0;
    RecordingUi ui_;
    ScopedUi installed_{ui_};
};

TEST_F(ConfRebuild, ARebuildThatShowedAMessageIsNotCalledDone) {
    EXPECT_TRUE(logic([] { return true; }).rebuildIndex());
    EXPECT_FALSE(logic([] {
                     ui().showError("Could not create file _pk1.dbf");
                     return true;
                 }).rebuildIndex());
    EXPECT_EQ(ui_.messages().size(), 1u) << "the message itself is shown, once";
}

// In a process of its own as a user without rights (the tests may run as root, who has
// every right), in a folder that user may read but not write.
TEST_F(ConfRebuild, AFolderWithoutTheRightToCreateFilesIsNamedOnceAndNothingIsBuilt) {
    const std::string readOnly = temp_.path() + "/readonly";
    std::filesystem::create_directory(readOnly);
    ASSERT_EQ(chmod(temp_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    settings_.directoriesFolder = cp1251(readOnly + "/");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        const bool done = logic([] { return true; }).rebuildIndex();
        if (done || rebuilds_ != 0) {
            _exit(11);
        }
        if (ui_.messages().size() != 1 || ui_.messages()[0].kind != MessageKind::Error) {
            _exit(12);
        }
        const std::string& text = ui_.messages()[0].text;
        const bool named = text.find(settings_.directoriesFolder) != std::string::npos;
        const bool right = text.find(cp1251("нет права на создание файлов")) != std::string::npos;
        _exit(named && right ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: no user without rights, 11: built or called done, 12: not one error box, "
           "13: the folder or the right is not named";
    chmod(readOnly.c_str(), 0755);
}

}  // namespace
}  // namespace toolkit
