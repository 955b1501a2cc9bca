/*
 * Tests the settings steps run at start-up in a temporary working folder. A first run writes
 * waterbook.ini with its defaults, and a file that cannot be written gives one error message and
 * the defaults. An existing file of another letter case is read but not rewritten, and values
 * written through state.settingsFile are picked up by a later run. The fixture reads and writes
 * files byte for byte, so CRLF line ends and cp1251 text are compared exactly.
 */
#include "waterbook/core/startup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"

namespace waterbook {
namespace {

namespace fs = std::filesystem;
using toolkit::cp1251;

class StartupSettings : public ::testing::Test {
  protected:
    // Binary mode keeps the \r\n pairs that the expected file contents spell out.
    std::string bytesOf(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void putBytes(const fs::path& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    toolkit::test_support::TempFolder temp_;
};

TEST_F(StartupSettings, FirstRunWritesWaterbookIniWithItsDefaults) {
    // A Cyrillic folder name checks that the working directory is stored in cp1251, both in the
    // file and in the state.
    const fs::path folder = fs::path(temp_.path()) / "Рабочая папка";
    fs::create_directories(folder);
    toolkit::test_support::WorkingFolder working(folder.string());
    // Set to a comma first, so that the check below shows that the steps switch it to a point.
    toolkit::setDecimalSeparator(',');
    MainWindowState state;
    // A log line left over shows that the steps clear the log.
    state.lists.log = {"left over"};

    runSettingsSteps(state);

    const std::string workingDirectory = cp1251(folder.string());
    EXPECT_EQ(bytesOf(folder / "waterbook.ini"),
              "[PATH]\r\nSP=" + workingDirectory + "\r\n\r\n[SAVE]\r\nBVU=0\r\nOVR=0\r\nSOTR=\r\n");
    EXPECT_EQ(state.workingDirectory, workingDirectory);
    EXPECT_EQ(state.settings.directoriesFolder, workingDirectory + "/");
    EXPECT_EQ(state.settings.administration, "0");
    EXPECT_EQ(state.settings.division, "0");
    EXPECT_EQ(state.settings.employee, "");
    EXPECT_EQ(state.centralServer.host, kCentralServerHost);
    EXPECT_EQ(state.centralServer.catalogue, "TRP");
    EXPECT_EQ(toolkit::decimalSeparator(), '.');
    EXPECT_TRUE(state.lists.log.empty());
}

TEST_F(StartupSettings, AFileThatCannotBeWrittenIsReportedAndTheDefaultsRead) {
    toolkit::test_support::WorkingFolder working(temp_.path());
    fs::create_directory(fs::path(temp_.path()) / "waterbook.ini.new");  // blocks the write
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    MainWindowState state;

    runSettingsSteps(state);

    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, toolkit::MessageKind::Error);
    // The message names the final file, not the .new one whose write failed.
    EXPECT_EQ(ui.messages()[0].text, "Unable to write to " + temp_.path() + "/waterbook.ini");
    // The folder still defaults to the working folder with a separator appended.
    EXPECT_EQ(state.settings.directoriesFolder, temp_.path() + "/");
    EXPECT_EQ(state.settings.administration, "0");
    EXPECT_FALSE(fs::exists(fs::path(temp_.path()) / "waterbook.ini"));
}

TEST_F(StartupSettings, ReadsAnExistingFileWithDefaultsForMissingKeys) {
    struct Case {
        const char* name;
        std::string ini;
        std::string folder;  // expected directories folder; "@" stands for the working one
        const char* bvu;
        const char* sotr;
    };
    // Only the keys present override the defaults: BVU falls back to "0" and SOTR to an empty
    // text, also when a whole section is missing.
    const std::vector<Case> cases = {
        {"folder gets a trailing separator", "[PATH]\r\nSP=/data\r\n", "/data/", "0", ""},
        {"trailing separator kept", "[PATH]\r\nSP=/data/\r\n[SAVE]\r\nBVU=3\r\n", "/data/", "3",
         ""},
        {"empty SP: the current folder", "[PATH]\r\nSP=\r\n", "", "0", ""},
        {"missing SP: the working directory", "[SAVE]\r\nSOTR=" + cp1251("Петров") + "\r\n", "@/",
         "0", "\xCF\xE5\xF2\xF0\xEE\xE2"},
    };
    toolkit::test_support::WorkingFolder working(temp_.path());
    for (const auto& c : cases) {
        // The file is written as WaterBook.INI. The steps find it in that letter case, and the
        // check below shows that no lowercase copy is made.
        putBytes(fs::path(temp_.path()) / "WaterBook.INI", c.ini);
        MainWindowState state;
        runSettingsSteps(state);
        const std::string expectedFolder =
            c.folder.rfind('@', 0) == 0 ? cp1251(temp_.path()) + c.folder.substr(1) : c.folder;
        EXPECT_EQ(state.settings.directoriesFolder, expectedFolder) << c.name;
        EXPECT_EQ(state.settings.administration, c.bvu) << c.name;
        EXPECT_EQ(state.settings.employee, c.sotr) << c.name;
        EXPECT_EQ(bytesOf(fs::path(temp_.path()) / "WaterBook.INI"), c.ini)
            << c.name << ": an existing file is not rewritten";
        EXPECT_FALSE(fs::exists(fs::path(temp_.path()) / "waterbook.ini")) << c.name;
    }
}

TEST_F(StartupSettings, ARepeatedRunReadsTheSavedValues) {
    toolkit::test_support::WorkingFolder working(temp_.path());
    // The first run creates the file and leaves settingsFile set. The second run reads the file
    // again, so the new SP gains a trailing separator and OVR becomes the division.
    MainWindowState state;
    runSettingsSteps(state);
    state.settingsFile->write("PATH", "SP", "/shared");
    state.settingsFile->write("SAVE", "OVR", "5");
    runSettingsSteps(state);
    EXPECT_EQ(state.settings.directoriesFolder, "/shared/");
    EXPECT_EQ(state.settings.division, "5");
}

}  // namespace
}  // namespace waterbook
