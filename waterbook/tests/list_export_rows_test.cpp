/*
 * Checks waterBodyListTable, which turns the main list's rows and their records into an export
 * table. The title is the trimmed site text. There are twelve header cells, and only the first
 * three are printed. Each row's ID is split into its parts, with names added for the category and
 * the type. A row whose record no longer exists keeps only what the list row itself carries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "waterbook/core/list_export_rows.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/tests/memory_records.h"

namespace waterbook {
namespace {

using toolkit::cp1251;

// Converts the cells from Windows-1251 to UTF-8 so the expectations can be written as readable
// text.
std::vector<std::string> utf8Cells(const std::vector<std::string>& cells) {
    std::vector<std::string> out;
    for (const auto& cell : cells) {
        out.push_back(storage::text::cp1251ToUtf8(cell));
    }
    return out;
}

TEST(WaterBodyListTable, RowsAsListedWithTheirDetails) {
    // Only the ID, NVO, KVO, OP, PR and NEW fields are filled. The second record's ID ends in
    // "001".
    test_support::MemoryRecords records({
        {{"ID",
          "08010300312100000010"
          "000"},
         {"NVO", cp1251("Ока")},
         {"KVO", "000123"},
         {"OP", cp1251("Калужская обл.")},
         {"PR", cp1251("р.Волга")},
         {"NEW", "N"}},
        {{"ID",
          "08010300311099000020"
          "001"},
         {"NVO", cp1251("Озеро")},
         {"KVO", ""},
         {"OP", ""},
         {"PR", ""},
         {"NEW", ""}},
    });
    // Listed by name: the lake after the river, and a row whose record is gone since.
    const std::vector<std::string> rows = {
        rowEntry(cp1251("Ока"), "08010300312100000010000", "000123"),
        rowEntry(cp1251("Озеро"), "08010300311099000020001", ""),
        rowEntry(cp1251("Пропавший"), "08010300321000000990000", "77"),
    };
    const toolkit::ListExportTable table =
        waterBodyListTable(rows, records, cp1251("08.01.03.003  Ока от г.Орел  "));

    EXPECT_EQ(storage::text::cp1251ToUtf8(table.title), "08.01.03.003  Ока от г.Орел");
    EXPECT_EQ(utf8Cells(table.header),
              (std::vector<std::string>{"Код", "Наименование", "Код ГВК", "Категория ВО", "Тип ВО",
                                        "№ тома", "Версия тома", "Номер ВО", "Доп",
                                        "Местоположение", "Куда впадает", "Новый"}));
    EXPECT_EQ(table.printedColumns, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(table.rows.size(), 3u);
    // From the ID: character 9 gives category "1", characters 10–11 give type "21", 12–13 give
    // "00", 14 gives "0", 15–21 give "0001000" and 22 gives "0". A NEW value of "N" shows as
    // "Новый".
    EXPECT_EQ(utf8Cells(table.rows[0]),
              (std::vector<std::string>{"08010300312100000010000", "Ока", "000123",
                                        "1  Естественный", "21  Река", "00", "0", "0001000", "0",
                                        "Калужская обл.", "р.Волга", "Новый"}));
    // Here the type is "10", the volume is "99", the last character gives "1", and an empty NEW
    // leaves its cell empty.
    EXPECT_EQ(utf8Cells(table.rows[1]),
              (std::vector<std::string>{"08010300311099000020001", "Озеро", "", "1  Естественный",
                                        "10  Водоем", "99", "0", "0002000", "1", "", "", ""}));
    // Only the ID, name and KVO from the list row are kept; every cell that needs a record is
    // blank.
    EXPECT_EQ(utf8Cells(table.rows[2]),
              (std::vector<std::string>{"08010300321000000990000", "Пропавший", "77", "", "", "",
                                        "", "", "", "", "", ""}));
}

}  // namespace
}  // namespace waterbook
