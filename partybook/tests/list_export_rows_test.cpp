/*
 * Checks the table that waterUserListTable builds from a sorted RowList for export. It covers the
 * trimmed title, the fifteen column headers, which columns are printed, and each row's cells in
 * list order with every field of the water user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partybook/core/list_export_rows.h"
#include "partybook/core/row_list.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/test_texts.h"

namespace partybook {
namespace {

using testing::sampleUser;
using testing::u;
using testing::w;

// Converts each cell to UTF-8 so whole rows compare against readable literals.
std::vector<std::string> utf8Cells(const std::vector<std::string>& cells) {
    std::vector<std::string> out;
    for (const auto& cell : cells) {
        out.push_back(u(cell));
    }
    return out;
}

TEST(WaterUserListTable, RowsInListOrderWithEveryField) {
    WaterUser full = sampleUser("0012345678", "Яуза ООО", "0102", "ИГ");
    full.OKPO = "00123456";
    full.OKPF = "65";
    full.OKFS = "16";
    full.OKVED = "36.00";
    full.OKONX = "90212";
    full.OGRN = "1027700000012";
    full.FADR = w("г. Москва, ул. Яузская, 5");
    full.SOTR = w("Иванов");
    // Stored as YYYYMMDD and expected in the table as 31.01.2024.
    full.DAT = "20240131";
    // The list shows 100 characters of a row; the export keeps the whole name.
    const std::string longName(150, 'N');
    WaterUser other = sampleUser("770000000001", "", "0100");
    other.NAME = longName;
    // A date that is not eight digits is expected unchanged.
    other.DAT = "2024";

    RowList rows;
    rows.append(full);
    rows.append(sampleUser("500000000000", "Аква ИП", "0100"));
    rows.append(other);
    rows.sort(RowOrder::ByName);

    const toolkit::ListExportTable table = waterUserListTable(rows, w(" Московско-Окское БВУ "));
    EXPECT_EQ(u(table.title), "Московско-Окское БВУ");
    EXPECT_EQ(utf8Cells(table.header),
              (std::vector<std::string>{"ИНН", "Наименование", "Ошибки", "ОКПО", "ОКПФ", "ОКФС",
                                        "ОКВЭД", "ОКОНХ", "ОГРН", "Юридический адрес",
                                        "Фактический адрес", "Тип", "БВУ", "Сотрудник", "Дата"}));
    // Only the INN, name and errors columns are printed.
    EXPECT_EQ(table.printedColumns, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(table.rows.size(), 3u);
    // By name in Russian collation: Cyrillic names before Latin ones.
    EXPECT_EQ(u(table.rows[0][1]), "Аква ИП");
    EXPECT_EQ(table.rows[2][0], "770000000001");
    EXPECT_EQ(table.rows[2][1], longName);
    EXPECT_EQ(table.rows[2][14], "2024");
    // The legal address isn't set above, so its expected value comes from sampleUser. The errors
    // cell names ИНН and ОГРН for this row.
    EXPECT_EQ(utf8Cells(table.rows[1]),
              (std::vector<std::string>{"0012345678", "Яуза ООО", "ИНН, ОГРН", "00123456", "65",
                                        "16", "36.00", "90212", "1027700000012",
                                        "г. Москва, ул. Тверская, 1", "г. Москва, ул. Яузская, 5",
                                        "ЮЛ", "0102", "Иванов", "31.01.2024"}));
}

}  // namespace
}  // namespace partybook
