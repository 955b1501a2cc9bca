// Names from the spreadsheet that carry characters DOS Cyrillic lacks (INN.DBF keeps its texts
// in DOS Cyrillic): the main list shows their stand-ins, not question marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "partybook/core/list_loader.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/slot_row_source.h"
#include "partybook/core/spreadsheet_import.h"
#include "partybook/tests/temp_folder.h"
#include "partybook/tests/test_texts.h"
#include "partybook/tests/xls_fixture.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

using testing::u;
using testing::XlsRow;
using testing::XlsSheet;

TEST(ImportCodePage, NamesKeepStandInsForWhatDosCyrillicLacks) {
    struct Name {
        const char* inSheet;
        const char* listed;
    };
    const std::vector<Name> names = {
        {"ООО «Ёлка» № 5", "ООО \"Ёлка\" № 5"},
        {"АО „Вектор“ – филиал №\u00A02", "АО \"Вектор\" - филиал №\u00A02"},
        {"ЗАО ‘Ромашка’ — СПб…", "ЗАО 'Ромашка' - СПб."},
        {"ТОВ «Їжак» • Ґрунт ‚Є‘", "ТОВ \"Їжак\" * Грунт 'Є'"},
        {"Знак™ § 7", "Знак? ? 7"},  // no sensible stand-in
    };
    XlsSheet waterUsers;
    for (std::size_t i = 0; i < names.size(); ++i) {
        XlsRow row(14);
        // The INNs rise with i, so the list read back has the names in this vector's order.
        row[0] = "770708389" + std::to_string(i);  // the list is in INN order
        row[1] = std::string(names[i].inSheet);
        // Columns 10 and 13 hold the kind of water user and the administration.
        row[10] = std::string("ЮЛ");
        row[13] = std::string("МОБВУ");
        waterUsers.push_back(std::move(row));
    }
    testing::TempFolder folder;
    const XlsSheet other = {{std::string("Не тот лист")}};
    // The water users go on the fourth sheet, after three that don't hold them, and the Python
    // script next to the tests writes the workbook.
    testing::writeXls(std::filesystem::path(WD_SOURCE_DIR) / "partybook" / "tests" / "make_xls.py",
                      std::filesystem::path(folder.path()) / "ИНН.xls",
                      {other, other, other, waterUsers});
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    ASSERT_TRUE(importDirectory(folder.path() + "/", folder.path()));

    toolkit::SelectSlot(kMainSlot);
    ASSERT_TRUE(toolkit::OpenTable(folder.path() + "/INN.DBF", "IND"));
    SlotRowSource source(kMainSlot);
    // An empty filter loads every row of the table.
    const RowList rows = loadRows(source, ListFilter{});
    toolkit::CloseTable();

    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(u(toolkit::TrimText(rowColumn(rows.row(i), column::kName))), names[i].listed)
            << names[i].inSheet;
    }
    // Reads the stored bytes of the first name directly, so the code page of INN.DBF itself is
    // checked, not only what the list shows after converting back.
    EXPECT_NE(folder.read("INN.DBF").find("\x8E\x8E\x8E \"\xF0\xAB\xAA\xA0\" \xFC 5"),
              std::string::npos)
        << "stored in DOS Cyrillic";
}

}  // namespace
}  // namespace partybook
