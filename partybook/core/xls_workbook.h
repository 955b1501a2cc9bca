#pragma once

#include <optional>
#include <string>

// A workbook of the spreadsheet format ".xls" opened for reading through FreeXL, which
// decodes the file (compound document, BIFF records, shared strings) into cell values.
// A plain reader: it gives cell texts and, when something cannot be read, an error
// message (Windows-1251); it shows nothing.
//
// Sheets, rows and columns count from 1. A cell outside the used area of the sheet is
// empty. Cell texts are the values as the spreadsheet shows them (cell_text.h), not
// trimmed, in Windows-1251 (characters the code page lacks become "?").
namespace partybook {

class XlsWorkbook {
  public:
    XlsWorkbook() = default;
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Opens the file (a Windows-1251 path, found without regard to letter case). False,
    // with error(), when it is missing, damaged or no workbook.
    bool open(const std::string& path);
    int sheetCount() const { return sheetCount_; }
    // Makes sheet n current. False, with error(), when the workbook has no such sheet.
    bool selectSheet(int n);
    // Rows of the current sheet up to the last one used.
    int rowCount() const { return rowCount_; }
    // The text of a cell of the current sheet; nothing, with error(), when the cell
    // cannot be read.
    std::optional<std::string> cellText(int row, int column);

    const std::string& error() const { return error_; }

  private:
    void close();
    bool fail(const std::string& what, int code);

    const void* handle_ = nullptr;
    std::string path_;
    int sheetCount_ = 0;
    int rowCount_ = 0;
    int columnCount_ = 0;
    std::string error_;
};

}  // namespace partybook
