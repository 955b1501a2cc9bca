/*
 * Turns the loaded rows into an export table. It has a header of fixed captions, and each row
 * holds the trimmed fields in kColumns order. The error letters become the names of the failed
 * checks, and the date key becomes day.month.year. Paper gets only the first three columns.
 */
#include "partybook/core/list_export_rows.h"

#include <string_view>

#include "partybook/core/row_layout.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {

namespace {

struct ExportColumn {
    const char* caption;
    RowColumn column;
};

// This order sets the column order; waterUserListTable rewrites cell 2 as the errors and the last
// cell as the date, so those two must stay in place.
const ExportColumn kColumns[] = {
    {"ИНН", column::kInn},
    {"Наименование", column::kName},
    {"Ошибки", column::kErr},
    {"ОКПО", column::kOkpo},
    {"ОКПФ", column::kOkpf},
    {"ОКФС", column::kOkfs},
    {"ОКВЭД", column::kOkved},
    {"ОКОНХ", column::kOkonx},
    {"ОГРН", column::kOgrn},
    {"Юридический адрес", column::kUadr},
    {"Фактический адрес", column::kFadr},
    {"Тип", column::kTip},
    {"БВУ", column::kBvu},
    {"Сотрудник", column::kSotr},
    {"Дата", column::kDat},
};

// "Г" and the like become "ИНН, ОКПО, ОГРН" in that order.
std::string failedChecks(std::string_view errors) {
    // Letters and names are matched in Windows-1251 (the names are converted where they are
    // appended). Errors "ГИ" give "ИНН, ОГРН": the order of this table, not the order of the
    // letters.
    static const std::pair<std::string, std::string> kChecks[] = {{toolkit::cp1251("И"), "ИНН"},
                                                                  {toolkit::cp1251("О"), "ОКПО"},
                                                                  {toolkit::cp1251("Г"), "ОГРН"}};
    std::string names;
    for (const auto& [letter, name] : kChecks) {
        if (errors.find(letter) != std::string_view::npos) {
            names += (names.empty() ? "" : ", ") + toolkit::cp1251(name);
        }
    }
    return names;
}

// "yyyymmdd" as "dd.mm.yyyy"; any other text as it is.
std::string dateText(const std::string& key) {
    // "12345678" gives "78.56.1234"; seven characters or a letter leave the text unchanged.
    if (key.size() != 8 || key.find_first_not_of("0123456789") != std::string::npos) {
        return key;
    }
    return key.substr(6, 2) + "." + key.substr(4, 2) + "." + key.substr(0, 4);
}

}  // namespace

toolkit::ListExportTable waterUserListTable(const RowList& rows, const std::string& title) {
    toolkit::ListExportTable table;
    table.title = toolkit::TrimText(title);
    for (const auto& column : kColumns) {
        table.header.push_back(toolkit::cp1251(column.caption));
    }
    // Columns 0, 1 and 2 are INN, name and errors.
    table.printedColumns = {0, 1, 2};
    table.rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string row = rows.row(i);
        std::vector<std::string> cells;
        cells.reserve(std::size(kColumns));
        for (const auto& column : kColumns) {
            cells.push_back(toolkit::TrimText(rowColumn(row, column.column)));
        }
        // The cells were trimmed above, so the letters and the date key are read without padding.
        cells[2] = failedChecks(cells[2]);
        cells.back() = dateText(cells.back());
        table.rows.push_back(std::move(cells));
    }
    return table;
}

}  // namespace partybook
