// The import of water users from "ИНН.xls" through FreeXL, over workbooks written by
// Python's xlwt during the test run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "partybook/core/administration_code.h"
#include "partybook/core/cell_text.h"
#include "partybook/core/spreadsheet_import.h"
#include "partybook/core/water_user.h"
#include "partybook/tests/temp_folder.h"
#include "partybook/tests/test_texts.h"
#include "partybook/tests/xls_fixture.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

using testing::TempFolder;
using testing::u;
using testing::w;
using testing::XlsCell;
using testing::XlsRow;
using testing::XlsSheet;

// The Python script that writes the workbooks, found under the source tree named by WD_SOURCE_DIR.
const std::filesystem::path kScript =
    std::filesystem::path(WD_SOURCE_DIR) / "partybook" / "tests" / "make_xls.py";

// Whole numbers up to 15 digits are shown with no decimal point or exponent. Fractions keep up to
// 15 significant digits, so 1/3 gives 0.333333333333333. 1e20 is shown as "1E+20" and NaN as
// "NAN". dateCellText turns an ISO date into day.month.year and keeps any time part; a time alone
// is left unchanged.
TEST(CellText, NumbersAsTheSpreadsheetShowsThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234567894.0, "1234567894"},
        {123456789047.0, "123456789047"},
        {999999999999999.0, "999999999999999"},
        {-3.0, "-3"},
        {0.0, "0"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e20, "1E+20"},
        {1234567894.25, "1234567894.25"},
        {1.0 / 3.0, "0.333333333333333"},
        {NAN, "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberCellText(c.value), c.text) << c.text;
    }
    EXPECT_EQ(dateCellText("2012-11-08"), "08.11.2012");
    EXPECT_EQ(dateCellText("2012-11-08 13:05:00"), "08.11.2012 13:05:00");
    EXPECT_EQ(dateCellText("13:05:00"), "13:05:00");
}

// Short names are found without regard to case, and "БВУ" alone is found inside "АМУРБВУ" and
// gives 0100. An empty name, an unknown name, or a name with extra text after it gives no office.
TEST(AdministrationCode, ShortNamesFoundAsPlainText) {
    const struct {
        const char* name;
        std::optional<std::string> office;
    } cases[] = {
        {"нвбву", "1400"},  {"МОБВУ", "1200"},       {"Амурбву", "0100"},
        {"НОБВУ", "1500"},  {"КУББВУ", "1000"},      {"БВУ", "0100"},  // found inside "АМУРБВУ"
        {"", std::nullopt}, {"ОКБВУ", std::nullopt}, {"НВБВУ,14;Х", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(administrationOffice(w(c.name)), c.office) << c.name;
    }
}

// An import run in a working directory that is also the directories folder.
class SpreadsheetImport : public ::testing::Test {
  protected:
    // Closes whatever slots 1 and 2 still hold, so a failed test leaves no open table behind for
    // the next test. CloseTable is called only when slotTable shows a table is open.
    void TearDown() override {
        for (int slot : {1, 2}) {
            toolkit::SelectSlot(slot);
            if (toolkit::slotTable(slot) != nullptr) {
                toolkit::CloseTable();
            }
        }
    }

    // Ends in a separator, because the helpers below build file names by appending to it.
    std::string folder() const { return folder_.path() + "/"; }

    void writeBook(const std::vector<XlsSheet>& sheets, const std::string& name = "ИНН.xls") {
        testing::writeXls(kScript, std::filesystem::path(folder_.path()) / name, sheets);
    }

    // The workbook with `waterUsers` as its fourth sheet; the other sheets hold rows the
    // import must not read.
    void writeWaterUsers(const XlsSheet& waterUsers, const std::string& name = "ИНН.xls") {
        // The decoy sheets hold a valid-looking INN, so reading a wrong sheet would show up as an
        // extra record.
        const XlsSheet other = {{std::string("7707083893"), std::string("Не тот лист")}};
        writeBook({other, other, other, waterUsers}, name);
    }

    // The same folder serves as both the directories folder and the working directory.
    bool run() { return importDirectory(folder(), folder_.path()); }

    // INN, BVU and ERR of every record in the order `tag` gives ("" natural order).
    std::vector<std::string> records(const std::string& tag,
                                     const std::vector<std::string>& fields = {"INN", "BVU",
                                                                               "ERR"}) {
        std::vector<std::string> found;
        toolkit::SelectSlot(2);
        // Opens INN.DBF in slot 2 under the given tag and walks every record. The asked fields are
        // joined with '|', each converted with u.
        EXPECT_TRUE(toolkit::OpenTable(folder() + "INN.DBF", tag));
        for (toolkit::FirstRow(); !toolkit::AtEnd(); toolkit::SkipRows(1)) {
            std::string line;
            for (const auto& field : fields) {
                if (!line.empty()) {
                    line += '|';
                }
                line += u(toolkit::FieldText(field));
            }
            found.push_back(line);
        }
        toolkit::CloseTable();
        return found;
    }

    // The names in the folder apart from the workbooks.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            // Names shorter than four characters, or not ending in ".xls", are kept, so the check
            // sees only what the import left behind.
            if (name.size() < 4 || name.substr(name.size() - 4) != ".xls") {
                names.push_back(name);
            }
        }
        return names;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& message : ui_.messages()) {
            texts.push_back(u(message.text));
        }
        return texts;
    }

    TempFolder folder_;
    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
};

// The 14 columns of one sheet row: INN, name, OKPO as a number, four codes, OGRN, a legal address
// with blanks at both ends, the actual address, the kind, two unread columns and the
// administration.
XlsRow user(XlsCell inn, const char* name, const char* kind, const char* administration) {
    return {std::move(inn),
            std::string(name),
            12345678.0,
            std::string("65"),
            std::string("16"),
            std::string("01.11.1"),
            std::string("11100"),
            std::string("1020000000019"),
            std::string("  г. Москва, ул. Тверская, 1  "),
            std::string("г. Москва"),
            std::string(kind),
            std::string("не читается"),
            std::string("не читается"),
            std::string(administration)};
}

// The row numbers in the comments are sheet rows counted from 1, with the heading as row 1. Row
// 8's seven-digit INN is skipped. Row 7 keeps its letter but is marked И and gets office 0600. Row
// 13's INN loses its blanks and repeats row 2's INN, as row 6 does, which gives the count of 2.
TEST_F(SpreadsheetImport, ReadsTheFourthSheetByItsRules) {
    const XlsRow empty;
    const XlsSheet sheet = {
        {std::string("ИНН"), std::string("Наименование"), std::string("ОКПО")},  // 1 heading
        user(1234567894.0, "ООО Нижневолжское", "ЮЛ", "нвбву"),                  // 2 number
        user(std::string("123456789047"), "ИП Петров", "ИП", "МОБВУ"),           // 3 text
        empty,                                                                   // 4
        empty,                                                                   // 5
        user(std::string("1234567894"), "Сидоров", "ФЛ", ""),                    // 6 ERR И
        user(std::string("12345А7894"), "ООО Буква", "ЮЛ", "ДБВУ"),              // 7 non-digit
        user(std::string("1234567"), "Короткий", "ЮЛ", "ДБВУ"),                  // 8 passed over
        empty,
        empty,
        empty,
        empty,  // 9-12: four empty rows do not end the reading
        user(std::string(" 1234567894 "), "ООО Дубль", "ЮЛ", "ОКБВУ"),  // 13 same INN
        empty,
        empty,
        empty,
        empty,
        empty,  // 14-18: five empty rows end the reading at 14
        user(std::string("7707083893"), "После конца", "ЮЛ", "МОБВУ"),  // 19: not read
    };
    writeWaterUsers(sheet);

    // In "5 / 14" the first number is the records written, and the second is the sheet row where
    // reading stopped.
    ASSERT_TRUE(run());

    // Each unknown administration names its row and INN; the final count says how many
    // rows repeat an INN (in the table, not in the unique tag).
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "Не найдено БВУ: (строка 6, ИНН 1234567894)",
                  "Не найдено БВУ: ОКБВУ (строка 13, ИНН 1234567894)",
                  "*** Обработка закончена. 5 / 14 строк; строк с повторным ИНН: 2 (в индекс "
                  "не вошли)."}));
    EXPECT_EQ(records(""),
              (std::vector<std::string>{"1234567894|1400|", "123456789047|1200|", "1234567894||И",
                                        "12345А7894|0600|И", "1234567894||"}));
    // Every column in its field; OKPO from a number cell; addresses trimmed.
    const std::vector<std::string> fields = {"INN",   "NAME",  "OKPO", "OKPF", "OKFS",
                                             "OKVED", "OKONX", "OGRN", "UADR", "FADR",
                                             "TIP",   "GUIV",  "NEW",  "SOTR", "DAT"};
    // Every column lands in its field and OKPO comes from a number cell. The address loses its
    // blanks at both ends. The two unread columns leave GUIV and NEW empty.
    EXPECT_EQ(records("", fields).front(),
              "1234567894|ООО Нижневолжское|12345678|65|16|01.11.1|11100|1020000000019|"
              "г. Москва, ул. Тверская, 1|г. Москва|ЮЛ||||");
    // The tag made at creation is unique: of one INN only the first record is in it.
    EXPECT_EQ(records("IND"), (std::vector<std::string>{"123456789047|1200|", "1234567894|1400|",
                                                        "12345А7894|0600|И"}));
    EXPECT_EQ(leftovers().size(), 2u) << "INN.DBF and its index, no work folder";
    EXPECT_TRUE(folder_.exists("INN.DBF"));
    EXPECT_TRUE(folder_.exists("INN.mdx"));
    // The last progress step is at 100%, and its stage names the workbook.
    ASSERT_FALSE(ui_.progress().empty());
    EXPECT_EQ(ui_.progress().back().percent, 100);
    EXPECT_NE(u(ui_.progress().back().stage).find("ИНН.xls"), std::string::npos);

    // A later start finds the table and builds a missing index keeping every record.
    std::filesystem::remove(std::filesystem::path(folder_.path()) / "INN.mdx");
    ui_.clear();
    // With INN.DBF present and its index removed, the second run only rebuilds the index, and
    // shows no message. The rebuilt IND holds all five records, repeated INNs included.
    ASSERT_TRUE(run());
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(records("IND").size(), 5u);
    std::string unused;
    EXPECT_FALSE(toolkit::MaintainTable(7, folder() + "INN.DBF", unused, "IND", "", true, false));
}

// NAME is cut from 250 to 200 characters, OKPO from 14 to 10 and UADR from 300 to 160. Each cut
// counts once, which gives 3. Reading stops at row 3, right after the two rows.
TEST_F(SpreadsheetImport, TextsLongerThanTheirFieldsAreCutAndCounted) {
    XlsRow row = user(std::string("7707083893"), "", "ЮЛ", "МОБВУ");
    row[1] = std::string(250, 'N');          // NAME 200
    row[2] = std::string("12345678901234");  // OKPO 10
    row[8] = std::string(300, 'U');          // UADR 160
    writeWaterUsers({row, user(std::string("123456789047"), "ИП Петров", "ИП", "МОБВУ")});

    ASSERT_TRUE(run());

    EXPECT_EQ(messages(),
              std::vector<std::string>{"*** Обработка закончена. 2 / 3 строк; обрезано полей: 3."});
    EXPECT_EQ(records("", {"NAME", "OKPO", "UADR"}).front(),
              std::string(200, 'N') + "|1234567890|" + std::string(160, 'U'));
}

// The workbook is found under the name "инн.XLS". On the second run INN.DBF already exists, so the
// new workbook is not read and the first run's record stays.
TEST_F(SpreadsheetImport, FileNameWithoutRegardToCaseAndAnExistingTableIsKept) {
    writeWaterUsers({user(123456789047.0, "ИП Петров", "ИП", "МОБВУ")}, "инн.XLS");
    ASSERT_TRUE(run());
    EXPECT_EQ(records(""), std::vector<std::string>{"123456789047|1200|"});

    writeWaterUsers({user(1234567894.0, "ООО Другое", "ЮЛ", "МОБВУ")}, "инн.XLS");
    ui_.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(records(""), std::vector<std::string>{"123456789047|1200|"});
}

// Each failure shows one message that holds its cause, the full path of ИНН.xls and the stop text,
// and it leaves nothing in the folder. The good workbook at the end then imports, so a failed
// start does not block the next one.
TEST_F(SpreadsheetImport, FailureLeavesNothingAndTheNextStartTriesAgain) {
    const XlsSheet sheet = {user(1234567894.0, "ООО Вода", "ЮЛ", "МОБВУ")};
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"no workbook", [] {}, "Не найден файл "},
        {"three worksheets",
         [&] {
             writeBook({sheet, sheet, sheet});
         },
         "меньше четырёх листов"},
        {"truncated",
         [&] {
             writeWaterUsers(sheet);
             // Cut to 1000 bytes, so the workbook can no longer be read.
             std::filesystem::resize_file(std::filesystem::path(folder_.path()) / "ИНН.xls", 1000);
         },
         "Файл повреждён"},
        {"not a workbook", [&] { folder_.write("ИНН.xls", std::string(4096, 'x')); },
         "Файл повреждён"},
    };
    for (const auto& c : cases) {
        // Removes the workbook left by the previous case, so each case starts from its own file
        // only.
        std::filesystem::remove(std::filesystem::path(folder_.path()) / "ИНН.xls");
        c.prepare();
        ui_.clear();
        EXPECT_FALSE(run()) << c.name;
        ASSERT_EQ(ui_.messages().size(), 1u) << c.name;
        const std::string message = u(ui_.messages()[0].text);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(folder_.path() + "/ИНН.xls"), std::string::npos) << c.name;
        EXPECT_NE(message.find("!!! Обработка прекращена!!!"), std::string::npos) << c.name;
        EXPECT_TRUE(leftovers().empty()) << c.name;
    }

    writeWaterUsers(sheet);
    ui_.clear();
    ASSERT_TRUE(run());
    EXPECT_EQ(records(""), std::vector<std::string>{"1234567894|1200|"});
}

// An empty fourth sheet still creates the table. The message has neither a repeat count nor a cut
// count, and reading stops at row 1.
TEST_F(SpreadsheetImport, EmptySheetGivesAnEmptyDirectory) {
    writeWaterUsers({});
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), std::vector<std::string>{"*** Обработка закончена. 0 / 1 строк."});
    EXPECT_TRUE(records("IND").empty());
}

}  // namespace
}  // namespace partybook
