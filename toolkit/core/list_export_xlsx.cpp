/*
 * Writes the list as a one-sheet workbook through libxlsxwriter inside the export-file writer.
 * Columns are sized from their widest text, the header is bold and frozen, and every cell is
 * stored as text. Library errors become std::runtime_error through check.
 */
#include "toolkit/core/list_export_xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

#include "storage/text/code_page.h"
#include "toolkit/core/list_export_file.h"

namespace toolkit {

namespace {

constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 80;

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error(lxw_strerror(error));
    }
}

// Owns the workbook until it is closed (closing writes the file and frees it).
class Workbook {
  public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        // Constant-memory mode flushes each row as it is written, so rows must go in increasing
        // order, as the loop below does. ZIP64 lifts the archive size limit for very long lists.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(path.c_str(), &options);
        if (book_ == nullptr) {
            throw std::runtime_error("the workbook cannot be created");
        }
    }
    ~Workbook() {
        if (book_ != nullptr) {
            // Reached only when close was not called, as on a throw. The file it writes is then
            // removed by writeExportFile, whose catch runs after this unwinding.
            workbook_close(book_);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() { return book_; }
    void close() {
        lxw_workbook* book = book_;
        book_ = nullptr;
        check(workbook_close(book));
    }

  private:
    lxw_workbook* book_ = nullptr;
};

void writeRow(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string>& cells,
              lxw_format* format) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
        // An empty cell is left out of the sheet rather than written as empty text.
        if (cells[column].empty()) {
            continue;
        }
        const std::string text = storage::text::cp1251ToUtf8(cells[column]);
        check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column), text.c_str(),
                                     format));
    }
}

}  // namespace

void writeListXlsx(const ListExportTable& table, const std::string& path,
                   const ExportProgress& progress) {
    // The +1 is the header row, written at row 0.
    if (table.rows.size() + 1 > LXW_ROW_MAX) {
        throw std::runtime_error("the list has more rows than a sheet holds");
    }
    writeExportFile(path, [&](const std::string& workPath) {
        Workbook book(workPath);
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Список");
        lxw_format* text = workbook_add_format(book.get());
        format_set_num_format(text, "@");
        lxw_format* bold = workbook_add_format(book.get());
        format_set_num_format(bold, "@");
        format_set_bold(bold);

        const std::vector<std::size_t> widths = columnTextWidths(table);
        for (std::size_t column = 0; column < widths.size(); ++column) {
            // Two characters of padding, kept within 6 to 80: a widest cell of 10 gives 12, one of
            // 2 gives 6, one of 200 gives 80.
            const double width = std::clamp(static_cast<double>(widths[column]) + 2,
                                            kMinColumnWidth, kMaxColumnWidth);
            const auto at = static_cast<lxw_col_t>(column);
            check(worksheet_set_column(sheet, at, at, width, text));
        }
        // Freezes the first row so the header stays in view.
        worksheet_freeze_panes(sheet, 1, 0);

        writeRow(sheet, 0, table.header, bold);
        ExportProgressSteps steps(progress, table.rows.size());
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            writeRow(sheet, static_cast<lxw_row_t>(i + 1), table.rows[i], text);
            steps.rowDone(i + 1);
        }
        // Closing writes the file. Its error is checked here, before writeExportFile renames the
        // work file.
        book.close();
    });
}

}  // namespace toolkit
