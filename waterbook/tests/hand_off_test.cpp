/*
 * Checks handOffRow and HandOffExit, which write the chosen water object to Sel_WO.prm in a given
 * folder, and also checks the version box text. Records come from a three-row in-memory table. A
 * list row starts with the 23-character ID, and the site text is passed next to it. A full
 * hand-off is twelve CRLF lines in Windows-1251, and an exit or an empty choice writes six empty
 * lines. Failures show one message each and return an outcome instead of writing.
 */
#include "waterbook/core/hand_off.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"
#include "waterbook/core/version_text.h"
#include "waterbook/tests/memory_records.h"

namespace waterbook {
namespace {

using test_support::MemoryRecords;
using toolkit::cp1251;

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

MemoryRecords memoryTable() {
    return MemoryRecords({
        {{"ID", "01010000112104300000010"},
         {"NVO", cp1251("  Шешупе")},
         {"OP", cp1251("Калининградская область")},
         {"PR", "Nemunas"},
         {"KVO", cp1251("БАЛТ/1")},
         {"VREM", "1"}},
        {{"ID", "00A00000115099000000010"},
         {"NVO", cp1251("Балтийское море")},
         {"OP", ""},
         {"PR", ""},
         {"KVO", ""},
         {"VREM", ""}},
        {{"ID", "99999999999999999999999"},
         {"NVO", ""},
         {"OP", ""},
         {"PR", ""},
         {"KVO", "2024.1"},
         {"VREM", ""}},
    });
}

class HandOff : public ::testing::Test {
  protected:
    std::string runHandOff(const std::string& code, const std::string& siteText) {
        MemoryRecords records = memoryTable();
        // handOffRow finds the record from the ID at the start of the row. The padding only makes
        // the row the shape of a list line.
        const std::string row = code + "    " + std::string(60, ' ');
        EXPECT_EQ(handOffRow(records, row, siteText, folder_.path()), ChoiceOutcome::Written);
        return bytesOf(std::filesystem::path(folder_.path()) / "Sel_WO.prm");
    }

    toolkit::test_support::TempFolder folder_;
    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
};

// The lines are: ID, name as stored (leading spaces kept), site code, site name, category code and
// name, type code and name, OP, PR, KVO, VREM. In "010100001121043…", character 9 gives category
// "1" and characters 10–11 give type "21". The site text is split at its two spaces.
TEST_F(HandOff, TwelveLinesInWindows1251WithCrLf) {
    const std::string bytes =
        runHandOff("01010000112104300000010", cp1251("01.01.00.001  Неман от истока"));
    EXPECT_EQ(bytes,
              cp1251("01010000112104300000010\r\n  Шешупе\r\n01.01.00.001\r\nНеман от истока\r\n"
                     "1\r\nЕстественный\r\n21\r\nРека\r\nКалининградская область\r\nNemunas\r\n"
                     "БАЛТ/1\r\n1\r\n"));
}

TEST_F(HandOff, SeasUnknownCodesAndShortSiteTexts) {
    EXPECT_EQ(runHandOff("00A00000115099000000010", "00.A0.00.001"),
              cp1251("00A00000115099000000010\r\nБалтийское море\r\n00.A0.00.001\r\n\r\n1\r\n"
                     "Естественный\r\n50\r\nМоре\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(runHandOff("99999999999999999999999", "9"),
              "99999999999999999999999\r\n\r\n9\r\n\r\n9\r\n\r\n99\r\n\r\n\r\n\r\n2024.1\r\n\r\n");
    EXPECT_TRUE(ui_.messages().empty());
}

// The exit file fully replaces the earlier twelve-line file rather than appending to it.
TEST_F(HandOff, ExitWritesSixEmptyLinesOverAnOldFile) {
    runHandOff("01010000112104300000010", "01.01.00.001");
    ASSERT_TRUE(HandOffExit(folder_.path()));
    EXPECT_EQ(bytesOf(std::filesystem::path(folder_.path()) / "Sel_WO.prm"),
              "\r\n\r\n\r\n\r\n\r\n\r\n");
}

// An ID with no record gives NotFound, writes no file and shows one message. An empty row gives
// NoSelection and leaves the six-line exit form in place of the previous choice.
TEST_F(HandOff, NoSelectionHandsOffNothingAndAMissingRecordWritesNothing) {
    MemoryRecords records = memoryTable();
    const std::filesystem::path file = std::filesystem::path(folder_.path()) / "Sel_WO.prm";
    EXPECT_EQ(handOffRow(records, "01010000112104300000099    x", "x", folder_.path()),
              ChoiceOutcome::NotFound);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, cp1251("Что-то не то 1!!!"));
    // a choice of an earlier run in the file is replaced by the empty hand-off
    EXPECT_EQ(handOffRow(records, "01010000112104300000010    x", "x", folder_.path()),
              ChoiceOutcome::Written);
    EXPECT_EQ(handOffRow(records, "", "x", folder_.path()), ChoiceOutcome::NoSelection);
    EXPECT_EQ(bytesOf(file), "\r\n\r\n\r\n\r\n\r\n\r\n");

    const std::string missing = folder_.path() + "/no such folder";
    EXPECT_EQ(handOffRow(records, "01010000112104300000010    x", "x", missing),
              ChoiceOutcome::WriteFailed);
    EXPECT_FALSE(HandOffExit(missing));
    // Three messages in total: NotFound, the failed hand-off and the failed exit each add one.
    ASSERT_EQ(ui_.messages().size(), 3u);
    EXPECT_EQ(ui_.messages()[1].kind, toolkit::MessageKind::Error);
    EXPECT_NE(ui_.messages()[1].text.find("Sel_WO.prm"), std::string::npos);
}

// Without a directory version, only the program line is shown; with a version, a second line
// follows after CRLF.
TEST(VersionBox, ProgramVersionAndTheDirectoryVersion) {
    EXPECT_EQ(versionBoxText(std::nullopt), cp1251("Версия программы 1.01 от 09.10.2012"));
    EXPECT_EQ(versionBoxText("2024.1"),
              cp1251("Версия программы 1.01 от 09.10.2012\r\nВерсия справочника 2024.1"));
}

}  // namespace
}  // namespace waterbook
