/*
 * Tests for finding the table record behind a list row, handing the chosen record off through
 * Sel_VP.prm, saving the filter boxes under EXIT/BR and building the version box text. The fixture
 * puts five records into a MemoryRowSource: two of one INN in offices 1201 and 1203, two of
 * another INN whose names differ only in letter case, and company(). It joins that table, a
 * settings file and the temporary folder in a SelectionContext. chooseRow and leaveWithoutChoice
 * both write the hand-off file and the filter state, and their result tells whether the window
 * closes. Failures are shown through the recording UI and keep the window open.
 */
#include <gtest/gtest.h>

#include "partybook/core/hand_off.h"
#include "partybook/core/record_locate.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/selection.h"
#include "partybook/core/version_text.h"
#include "partybook/tests/memory_row_source.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/temp_folder.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/settings_file.h"

namespace partybook {
namespace {

using testing::MemoryRowSource;
using testing::sampleUser;
using testing::TempFolder;
using testing::u;
using testing::w;

// A legal entity in office 1203 whose address ends in two blanks, so the hand-off tests can check
// that trailing blanks are dropped.
WaterUser company() {
    WaterUser user = sampleUser("1234567894", "ООО \"Водоканал\"", "1203");
    user.UADR = w("г. Москва, ул. Тверская, д. 1  ");
    return user;
}

// Two records of one INN in two offices, and two whose names differ only in letter case.
std::vector<WaterUser> duplicates() {
    // Each record gets a plain UADR tag, so a test can tell by the address which of two records
    // with the same INN the lookup landed on.
    WaterUser first = sampleUser("7701000002", "ООО Мосводо", "1201");
    first.UADR = "first";
    WaterUser second = sampleUser("7701000002", "ООО Мосводо", "1203");
    second.UADR = "second";
    WaterUser upper = sampleUser("5001000004", "МУП ВОДОКАНАЛ", "1204");
    upper.UADR = "upper";
    WaterUser lower = sampleUser("5001000004", "МУП Водоканал", "1204");
    lower.UADR = "lower";
    return {first, second, upper, lower, company()};
}

// Each case locates a row in a fresh table, and a Found case also checks the table's current
// record by its UADR tag. A name that matches only apart from letter case still gives NoOffice
// rather than NoRecord, while a different name gives NoRecord. A 12-digit INN whose first ten
// digits match a record gives NoRecord, so the INN is matched as a whole.
TEST(RecordLocate, FindsTheRecordOfTheRow) {
    struct LocateCase {
        const char* name;
        WaterUser row;
        LocateResult result;
        const char* address;  // UADR of the record located
    };
    const auto records = duplicates();
    WaterUser otherOffice = records[0];
    otherOffice.BVU = "1209";
    WaterUser otherName = records[0];
    otherName.NAME = w("ООО Другое");
    WaterUser mixedCase = records[2];
    mixedCase.NAME = w("Муп водоканал");
    const std::vector<LocateCase> cases = {
        {"first office", records[0], LocateResult::Found, "first"},
        {"second office", records[1], LocateResult::Found, "second"},
        {"name in capitals", records[2], LocateResult::Found, "upper"},
        {"name in small letters", records[3], LocateResult::Found, "lower"},
        {"office not there", otherOffice, LocateResult::NoOffice, ""},
        {"name only in another case", mixedCase, LocateResult::NoOffice, ""},
        {"name not there", otherName, LocateResult::NoRecord, ""},
        {"INN not there", sampleUser("1111111111", "ООО Мосводо", "1201"), LocateResult::NoRecord,
         ""},
        {"INN is only a prefix of the row's INN", sampleUser("770100000299", "ООО Мосводо", "1201"),
         LocateResult::NoRecord, ""},
    };
    for (const auto& c : cases) {
        // A new table for each case, so the current record left by one case cannot carry into the
        // next.
        MemoryRowSource table(records);
        EXPECT_EQ(locateRecord(table, rowOf(c.row)), c.result) << c.name;
        if (c.result == LocateResult::Found) {
            EXPECT_EQ(table.current().UADR, c.address) << c.name;
        }
    }
}

// Ten records of one INN are in office 1201 and the 11th is in 1203. The lookup reaches only ten
// records of the INN, so the 1203 record is NoOffice. Once the first record is erased, that record
// is the tenth and is Found.
TEST(RecordLocate, LooksAtTenRecordsOfTheInnForTheOffice) {
    std::vector<WaterUser> records;
    for (int i = 0; i < 11; ++i) {
        records.push_back(sampleUser("7701000002", "ООО Мосводо", i < 10 ? "1201" : "1203"));
    }
    MemoryRowSource table(records);
    EXPECT_EQ(locateRecord(table, rowOf(records[10])), LocateResult::NoOffice)
        << "the 11th record of the INN is out of reach";
    records.erase(records.begin());
    MemoryRowSource shorter(records);
    EXPECT_EQ(locateRecord(shorter, rowOf(records[9])), LocateResult::Found);
}

class Selection : public ::testing::Test {
  protected:
    TempFolder folder;
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scopedUi{ui};
    toolkit::SettingsFile settings{folder.path() + "/partybook.ini"};
    MemoryRowSource table{duplicates()};
    // With these boxes, chooseRow saves EXIT/BR as "1,11" (see the first Selection test).
    FilterBoxes boxes{11, -1, true};
    // Declared last because it refers to table, settings, folder and boxes, which must already be
    // built; scopedUi follows ui for the same reason.
    SelectionContext context{table, settings, folder.path(), boxes};
};

// The hand-off is four CRLF lines: INN, NAME, TIP and UADR, with the address's two trailing blanks
// dropped. A successful choice shows no message.
TEST_F(Selection, ChoosingWritesTheRecordAndSavesTheFilter) {
    const std::string row = rowOf(company());
    EXPECT_EQ(chooseRow(context, &row), WindowAfter::Close);
    EXPECT_EQ(folder.read("Sel_VP.prm"), "1234567894\r\n" + w("ООО \"Водоканал\"") + "\r\n" +
                                             w("ЮЛ") + "\r\n" + w("г. Москва, ул. Тверская, д. 1") +
                                             "\r\n");
    EXPECT_EQ(settings.read("EXIT", "BR", "?"), "1,11");
    EXPECT_TRUE(ui.messages().empty());
}

// The row of the 1203 record matches that office, so the hand-off carries "second" and not
// "first".
TEST_F(Selection, ChoosingTheSecondOfficeHandsOffTheSecondRecord) {
    const std::string row = rowOf(duplicates()[1]);
    ASSERT_EQ(chooseRow(context, &row), WindowAfter::Close);
    EXPECT_EQ(folder.read("Sel_VP.prm"),
              "7701000002\r\n" + w("ООО Мосводо") + "\r\n" + w("ЮЛ") + "\r\nsecond\r\n");
}

TEST_F(Selection, ChoosingOneOfTwoNamesThatDifferInCase) {
    const std::string row = rowOf(duplicates()[3]);
    ASSERT_EQ(chooseRow(context, &row), WindowAfter::Close);
    EXPECT_EQ(folder.read("Sel_VP.prm"),
              "5001000004\r\n" + w("МУП Водоканал") + "\r\n" + w("ЮЛ") + "\r\nlower\r\n");
}

// The old answer exists as "sel_vp.PRM". The empty hand-off is written into that file and no
// Sel_VP.prm is created, so the file name is matched without regard to case. The boxes {-1, 5,
// false} are saved as "2,5,0".
TEST_F(Selection, LeavingWritesFourEmptyLinesOverAnyCaseOfTheName) {
    folder.write("sel_vp.PRM", "old answer\r\n");
    boxes = {-1, 5, false};
    EXPECT_EQ(leaveWithoutChoice(context), WindowAfter::Close);
    EXPECT_EQ(folder.read("sel_vp.PRM"), "\r\n\r\n\r\n\r\n");
    EXPECT_FALSE(folder.exists("Sel_VP.prm"));
    EXPECT_EQ(settings.read("EXIT", "BR", "?"), "2,5,0");
}

// A null row counts as no choice. The empty hand-off overwrites the earlier run's choice, and the
// boxes {-1, -1, true} replace "1,3" with an empty value.
TEST_F(Selection, NoSelectedRowHandsOffNothingOverAnOldChoice) {
    boxes = {-1, -1, true};
    settings.write("EXIT", "BR", "1,3");
    writeHandOff(folder.path(), handOffText(company()));  // the choice of an earlier run
    EXPECT_EQ(chooseRow(context, nullptr), WindowAfter::Close);
    EXPECT_EQ(folder.read("Sel_VP.prm"), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(settings.read("EXIT", "BR", "?"), "") << "the empty filter state is saved";
}

// The record can be missing in two ways: its INN is unknown, or the INN is known but not in that
// office. Each way gives its own pair of messages, one from chooseRow and one from
// locateForDetails. No hand-off file is written in either case.
TEST_F(Selection, RowWithoutRecordIsReportedAndTheWindowStays) {
    struct MissingCase {
        WaterUser row;
        const char* choose;
        const char* details;
    };
    WaterUser otherOffice = company();
    otherOffice.BVU = "0100";
    const MissingCase cases[] = {
        {sampleUser("1111111111", "Нет такого", "0100"), "Что-то не то 1!!!", "Что-то не то 3 !!!"},
        {otherOffice, "Что-то не то 1_1 !!!", "Что-то не то 3_1 !!!"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of two covers this case's messages alone.
        ui.clear();
        const std::string row = rowOf(c.row);
        EXPECT_EQ(chooseRow(context, &row), WindowAfter::StayOpen) << c.choose;
        EXPECT_FALSE(locateForDetails(table, row)) << c.details;
        ASSERT_EQ(ui.messages().size(), 2u) << c.choose;
        EXPECT_EQ(u(ui.messages()[0].text), c.choose);
        EXPECT_EQ(u(ui.messages()[1].text), c.details);
    }
    EXPECT_FALSE(folder.exists("Sel_VP.prm"));
}

TEST_F(Selection, UnwritableFolderIsReportedAndTheWindowStays) {
    // A working directory that does not exist makes the hand-off write fail. This shows one Error
    // naming Sel_VP.prm and keeps the window open.
    context.workingDirectory = folder.path() + "/missing";
    EXPECT_EQ(leaveWithoutChoice(context), WindowAfter::StayOpen);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, toolkit::MessageKind::Error);
    EXPECT_NE(ui.messages()[0].text.find("Sel_VP.prm"), std::string::npos);
}

// NAME keeps its leading blanks and loses its trailing ones, an empty TIP becomes an empty line,
// and OKPO is not part of the four lines.
TEST(HandOff, FourLinesWithoutTrailingBlanks) {
    WaterUser user = company();
    user.NAME = w("  ООО Альфа  ");
    user.TIP = "";
    user.OKPO = "12345678";
    EXPECT_EQ(handOffText(user), "1234567894\r\n" + w("  ООО Альфа") + "\r\n\r\n" +
                                     w("г. Москва, ул. Тверская, д. 1") + "\r\n")
        << "leading blanks stay, an empty TIP is an empty line, OKPO is not handed off";
    EXPECT_EQ(emptyHandOffText(), "\r\n\r\n\r\n\r\n");
}

TEST(VersionBox, ProgramAndDirectoryVersions) {
    const std::string program = w("Версия программы 1.02 от 08.11.2012");
    // The record with INN 999999999999 carries the directory version in its NAME, which becomes a
    // second line after CRLF. Without such a record, or with no source at all, only the program
    // line is shown.
    MemoryRowSource withVersion({company(), sampleUser("999999999999", "2.3 от 01.02.2013", "")});
    EXPECT_EQ(versionBoxText(&withVersion),
              program + "\r\n" + w("Версия справочника 2.3 от 01.02.2013"));
    MemoryRowSource without({company()});
    EXPECT_EQ(versionBoxText(&without), program);
    EXPECT_EQ(versionBoxText(nullptr), program);
}

}  // namespace
}  // namespace partybook
