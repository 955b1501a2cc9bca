/*
 * Wraps a FreeXL handle so that sheets, rows and columns count from 1 and every failure leaves a
 * Windows-1251 message in error_ instead of a code. open must succeed before selectSheet, and
 * selectSheet before cellText. Each step resets the counts the next one checks, so after a failed
 * step cell reads give empty texts and do not reach FreeXL with stale sizes.
 */
#include "partybook/core/xls_workbook.h"

#include <freexl.h>

#include "partybook/core/cell_text.h"
#include "storage/platform/file_names.h"
#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"

namespace partybook {
namespace {

// Sheets of the BIFF format hold at most 65,536 rows and 256 columns; a file claiming
// more is damaged.
constexpr unsigned kMostRows = 65536;
constexpr unsigned kMostColumns = 256;
constexpr unsigned kMostSheets = 0xFFFF;  // sheets are chosen by a 16-bit index

}  // namespace

XlsWorkbook::~XlsWorkbook() {
    close();
}

// Releases the handle only when one is held and zeroes the counts, so open, its failure paths and
// the destructor can all call it.
void XlsWorkbook::close() {
    if (handle_ != nullptr) {
        freexl_close(handle_);
        handle_ = nullptr;
    }
    sheetCount_ = rowCount_ = columnCount_ = 0;
}

// Always gives false, so callers can write return fail(...). The message joins the description,
// the path and FreeXL's numeric code.
bool XlsWorkbook::fail(const std::string& what, int code) {
    error_ = what + " " + path_ + toolkit::cp1251(" (код FreeXL ") + std::to_string(code) + ")";
    return false;
}

bool XlsWorkbook::open(const std::string& path) {
    close();
    path_ = path;
    error_.clear();
    // A missing file is reported before FreeXL is asked, with FreeXL's not-found code in the
    // message.
    if (!storage::platform::exists(path)) {
        return fail(toolkit::cp1251("Не найден файл"), FREEXL_FILE_NOT_FOUND);
    }
    const void* handle = nullptr;
    const int opened = freexl_open(storage::platform::osPath(path).c_str(), &handle);
    handle_ = handle;  // closed even after a failed open, as FreeXL asks
    if (opened != FREEXL_OK) {
        close();
        return fail(toolkit::cp1251("Файл повреждён или не является книгой .xls:"), opened);
    }
    unsigned sheets = 0;
    const int counted = freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets);
    // The sheet count is capped because selectSheet hands the sheet index to FreeXL as an unsigned
    // short.
    if (counted != FREEXL_OK || sheets > kMostSheets) {
        close();
        return fail(toolkit::cp1251("Не удалось прочитать список листов файла"), counted);
    }
    sheetCount_ = static_cast<int>(sheets);
    return true;
}

bool XlsWorkbook::selectSheet(int n) {
    // The sizes are cleared first, so after any failure here cellText treats every cell as outside
    // the sheet.
    rowCount_ = columnCount_ = 0;
    if (handle_ == nullptr || n < 1 || n > sheetCount_) {
        return fail(toolkit::cp1251("Нет листа ") + std::to_string(n) + toolkit::cp1251(" в файле"),
                    FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
    }
    const int selected =
        freexl_select_active_worksheet(handle_, static_cast<unsigned short>(n - 1));
    unsigned rows = 0;
    unsigned short columns = 0;
    const int measured =
        selected == FREEXL_OK ? freexl_worksheet_dimensions(handle_, &rows, &columns) : selected;
    if (measured != FREEXL_OK || rows > kMostRows || columns > kMostColumns) {
        return fail(toolkit::cp1251("Не удалось прочитать лист ") + std::to_string(n) +
                        toolkit::cp1251(" файла"),
                    measured);
    }
    rowCount_ = static_cast<int>(rows);
    columnCount_ = columns;
    return true;
}

std::optional<std::string> XlsWorkbook::cellText(int row, int column) {
    // A cell out of range gives an empty text, not nothing; only a failed read is an error. For
    // example, row 0, or column 15 on a 14-column sheet, gives "".
    if (row < 1 || column < 1 || row > rowCount_ || column > columnCount_) {
        return std::string();
    }
    FreeXL_CellValue cell{};
    const int read = freexl_get_cell_value(handle_, static_cast<unsigned>(row - 1),
                                           static_cast<unsigned short>(column - 1), &cell);
    if (read != FREEXL_OK) {
        fail(toolkit::cp1251("Не удалось прочитать ячейку ") + std::to_string(row) + ":" +
                 std::to_string(column) + toolkit::cp1251(" файла"),
             read);
        return std::nullopt;
    }
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberCellText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        // Time cells come as text from FreeXL and go through the same code-page conversion as
        // strings; a null text pointer becomes "".
        case FREEXL_CELL_TIME:
            return storage::text::utf8ToCp1251(
                cell.value.text_value != nullptr ? cell.value.text_value : "");
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            return dateCellText(cell.value.text_value != nullptr ? cell.value.text_value : "");
        default:
            return std::string();
    }
}

}  // namespace partybook
