/*
 * Checks the list export writers and the save flow. writeListCsv and writeListXlsx must read back
 * cell for cell on a table built to trip spreadsheets, leave no extra files, replace old contents,
 * report progress in order up to 100, and raise errors naming the target. listCsvText is checked
 * byte for byte. saveList is driven through queued RecordingUi answers to show whether the list is
 * built, and where it lands. Files are read through readListTable, which the expected text shows
 * as tab-separated cells with line breaks written as "\n", plus a widths line for xlsx.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_export_csv.h"
#include "toolkit/core/list_export_save.h"
#include "toolkit/core/list_export_xlsx.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/list_table_reader.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

using test_support::readListTable;
using test_support::TempFolder;

// Cells a spreadsheet or a naive writer would spoil: leading zeros, numbers with a point,
// Cyrillic, the separator, quotes, line breaks, empty cells, a formula.
ListExportTable trickyTable() {
    ListExportTable table;
    table.title = cp1251("Участок 08.01.03.003");
    table.header = {cp1251("Код"), cp1251("Наименование"), cp1251("Код ГВК")};
    // Each row targets one spoiler: a long digit code, quotes with the CSV separator inside, a
    // line break, a number-like "1.50", a formula, and empty cells.
    table.rows = {
        {"0801030032100000010", cp1251("р.Ока"), "000123"},
        {"0012", cp1251("ООО \"Вода; и к\""), ""},
        {"1.50", cp1251("строка\nвторая"), "=1+1"},
        {"", "", "007"},
    };
    return table;
}

// What the readers print for trickyTable.
const char* const kTrickyLines =
    "Код\tНаименование\tКод ГВК\n"
    "0801030032100000010\tр.Ока\t000123\n"
    "0012\tООО \"Вода; и к\"\t\n"
    "1.50\tстрока\\nвторая\t=1+1\n"
    "\t\t007\n";

TEST(ListExport, CsvAndXlsxReadBackCellForCell) {
    TempFolder folder;
    const std::string csv = folder.path() + "/list.csv";
    const std::string xlsx = folder.path() + "/list.xlsx";
    writeListCsv(trickyTable(), csv);
    writeListXlsx(trickyTable(), xlsx);

    EXPECT_EQ(readListTable(csv), kTrickyLines);
    // Widths: the widest cell plus two, at least six characters.
    EXPECT_EQ(readListTable(xlsx), std::string(kTrickyLines) + "widths:21 17 9\n");
    // Only the two targets may remain, so any temporary file the writers use must be gone.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "list.csv" || name == "list.xlsx") << "left behind: " << name;
    }
}

TEST(ListExport, CsvBytesAreUtf8WithBomSemicolonsAndCrLf) {
    ListExportTable table;
    table.header = {"A", "B"};
    table.rows = {{cp1251("Ё"), "x\"y"}};
    // The expected bytes are the UTF-8 BOM, ";" between cells, CRLF line ends, "Ё" re-encoded as
    // UTF-8 D0 81, and a cell with a quote wrapped in quotes with the quote doubled.
    EXPECT_EQ(listCsvText(table),
              "\xEF\xBB\xBF"
              "A;B\r\n\xD0\x81;\"x\"\"y\"\r\n");
}

TEST(ListExport, ReplacesAnExistingFileAndReportsProgressToTheEnd) {
    TempFolder folder;
    ListExportTable table;
    table.header = {"N"};
    // 250 rows give the writers enough work to report several progress steps.
    for (int i = 0; i < 250; ++i) {
        table.rows.push_back({std::to_string(i)});
    }
    for (const std::string name : {"big.csv", "big.xlsx"}) {
        const std::string path = folder.path() + "/" + name;
        // Old text that must not survive; the check after the write looks for the new first rows.
        std::ofstream(path) << "old contents";
        std::vector<int> reported;
        const ExportProgress progress = [&](int percent) { reported.push_back(percent); };
        if (name.ends_with(".csv")) {
            writeListCsv(table, path, progress);
        } else {
            writeListXlsx(table, path, progress);
        }
        ASSERT_FALSE(reported.empty()) << name;
        EXPECT_EQ(reported.back(), 100) << name;
        // Reported percentages may repeat but never go back.
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << name;
        const std::string back = readListTable(path);
        EXPECT_NE(back.find("N\n0\n1\n"), std::string::npos) << name;
        EXPECT_NE(back.find("\n249\n"), std::string::npos) << name;
    }
}

TEST(ListExport, AnUnwritableTargetRaisesAnErrorNamingTheFile) {
    TempFolder folder;
    const std::string missing = folder.path() + "/no-such-folder/list";
    for (const std::string extension : {".csv", ".xlsx"}) {
        // ADD_FAILURE is reached only when the writer did not throw.
        try {
            if (extension == ".csv") {
                writeListCsv(trickyTable(), missing + extension);
            } else {
                writeListXlsx(trickyTable(), missing + extension);
            }
            ADD_FAILURE() << extension << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("no-such-folder/list" + extension),
                      std::string::npos)
                << error.what();
        }
    }
    // A failed write leaves nothing behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SaveList, ChoiceAndReplaceDecideWhetherAndWhereTheListGoes) {
    TempFolder folder;
    const std::string existing = folder.path() + "/old.csv";
    std::ofstream(existing) << "old contents";
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        // Absent when no confirmation is expected, so no answer is queued for one.
        std::optional<bool> replace;  // the answer to the confirmation, when one is asked
        bool saved;
        std::string written;  // the file that must hold the list
    };
    // "no ending" expects ".xlsx" to be added, while "a.CSV" keeps its own ending in upper case.
    const Case cases[] = {
        {"cancelled", std::nullopt, std::nullopt, false, ""},
        {"new csv", folder.path() + "/a.CSV", std::nullopt, true, folder.path() + "/a.CSV"},
        {"no ending", folder.path() + "/b", std::nullopt, true, folder.path() + "/b.xlsx"},
        {"existing kept", existing, false, false, ""},
        {"existing replaced", existing, true, true, existing},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        ScopedUi installed(ui);
        ui.answerFile(c.chosen);
        if (c.replace) {
            // A confirmation answer is queued only in the cases that expect the question to be
            // asked.
            ui.answerConfirmation(*c.replace);
        }
        int builds = 0;
        const bool saved = saveList([&] {
            ++builds;
            return trickyTable();
        });
        EXPECT_EQ(saved, c.saved) << c.name;
        // The table is built exactly once when saved, and never when the user cancels or keeps the
        // old file.
        EXPECT_EQ(builds, c.saved ? 1 : 0) << c.name;
        // Every queued answer must be used, so an unasked confirmation shows up here.
        EXPECT_EQ(ui.unusedAnswers(), 0u) << c.name;
        ASSERT_EQ(ui.fileRequests().size(), 1u) << c.name;
        EXPECT_EQ(ui.fileRequests()[0].kind, FileRequest::Kind::NewFile) << c.name;
        if (!c.written.empty()) {
            // rfind with position 0 only matches at the start, so this checks that the file begins
            // with the header.
            EXPECT_EQ(readListTable(c.written).rfind("Код\tНаименование", 0), 0u) << c.name;
            EXPECT_EQ(ui.progress().back().percent, 100) << c.name;
        }
        // In the "existing kept" case, answering no leaves the old first line in place.
        if (!c.saved && c.replace) {
            std::ifstream kept(existing);
            std::string first;
            std::getline(kept, first);
            EXPECT_EQ(first, "old contents") << c.name;
        }
    }
    // The loop's last case answered yes, so the file no longer starts with the old text.
    std::ifstream kept(existing);
    std::string first;
    std::getline(kept, first);
    EXPECT_NE(first, "old contents") << "the last case replaces the file";
}

}  // namespace
}  // namespace toolkit
