/*
 * Tests for readSettings and directoryTableReady. readSettings reads partybook.ini in the working
 * directory and writes the defaults on a first run. It reports a file that cannot be written and
 * still returns the defaults. directoryTableReady checks that INN.DBF exists in the directories
 * folder.
 */
#include "partybook/core/startup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "partybook/tests/temp_folder.h"
#include "partybook/tests/test_texts.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/settings_file.h"

namespace partybook {
namespace {

using testing::TempFolder;
using testing::u;

TEST(StartupSettings, FirstRunWritesTheDefaults) {
    TempFolder folder;
    const PartybookSettings settings = readSettings(folder.path());
    // directoriesFolder gets a trailing separator, while the SP key in the file stores the folder
    // without one.
    EXPECT_EQ(settings.shared.directoriesFolder, folder.path() + "/");
    EXPECT_EQ(settings.shared.administration, "-1");
    EXPECT_EQ(settings.shared.division, "-1");
    EXPECT_EQ(settings.shared.employee, "");
    EXPECT_EQ(settings.filterAtExit, "");
    toolkit::SettingsFile file(folder.path() + "/partybook.ini");
    EXPECT_EQ(file.read("PATH", "SP", "?"), folder.path());
    EXPECT_EQ(file.read("SAVE", "BVU", "?"), "-1");
    EXPECT_EQ(file.read("SAVE", "OVR", "?"), "-1");
    EXPECT_EQ(file.read("SAVE", "SOTR", "?"), "");
    EXPECT_EQ(file.read("EXIT", "BR", "?"), "");
}

TEST(StartupSettings, ExistingFileIsReadAndMissingKeysTakeDefaults) {
    TempFolder folder;
    // The file is found under another letter case, and the absent SAVE keys read as "-1".
    folder.write("PartyBook.INI", "[PATH]\r\nSP=/data/dir\r\n[EXIT]\r\nBR=2,5,0\r\n");
    const PartybookSettings settings = readSettings(folder.path());
    EXPECT_EQ(settings.shared.directoriesFolder, "/data/dir/") << "a separator is added";
    EXPECT_EQ(settings.shared.administration, "-1");
    EXPECT_EQ(settings.filterAtExit, "2,5,0");
    EXPECT_FALSE(folder.exists("partybook.ini")) << "the existing file is used";
}

TEST(StartupSettings, AFileThatCannotBeWrittenIsReportedAndTheDefaultsRead) {
    TempFolder folder;
    // A directory at the ".new" name makes the write fail. readSettings reports this once and
    // returns the defaults.
    std::filesystem::create_directory(folder.path() + "/partybook.ini.new");  // blocks the write
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    const PartybookSettings settings = readSettings(folder.path());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, toolkit::MessageKind::Error);
    EXPECT_EQ(ui.messages()[0].text, "Unable to write to " + folder.path() + "/partybook.ini");
    EXPECT_EQ(settings.shared.directoriesFolder, folder.path() + "/");
    EXPECT_EQ(settings.shared.administration, "-1");
    EXPECT_FALSE(folder.exists("partybook.ini"));
}

TEST(StartupSettings, DirectoryTableMissing) {
    TempFolder folder;
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    PartybookSettings settings;
    settings.shared.directoriesFolder = folder.path() + "/";
    // "NEW" passes without a table. std::nullopt and "3" fail and each shows a message, so there
    // are two. Once inn.dbf exists in lowercase, the check passes and adds no message.
    EXPECT_TRUE(directoryTableReady(settings, "NEW")) << "NEW may build the table";
    EXPECT_FALSE(directoryTableReady(settings, std::nullopt));
    EXPECT_FALSE(directoryTableReady(settings, "3"));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(u(ui.messages()[0].text), "Укажите в настройке путь к справочникам !!!");

    folder.write("inn.dbf", "");
    EXPECT_TRUE(directoryTableReady(settings, std::nullopt)) << "found whatever its case";
    EXPECT_EQ(ui.messages().size(), 2u);
}

}  // namespace
}  // namespace partybook
