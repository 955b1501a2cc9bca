#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The main list as it goes to a spreadsheet or to paper: a header row and the rows as the
// list shows them, every cell a Windows-1251 text. The writers (list_export_csv.h,
// list_export_xlsx.h) and the printout take it as it is; each program's table builder fills
// it from its row list.
namespace toolkit {

struct ListExportTable {
    std::string title;                           // the site or the administration
    std::vector<std::string> header;             // one caption per column
    std::vector<std::vector<std::string>> rows;  // each as wide as the header
    // The columns that go to paper (the ones the list shows); empty: every column.
    std::vector<std::size_t> printedColumns;
};

// Progress of a writer, from 0 to 100.
using ExportProgress = std::function<void(int percent)>;

// Calls `progress` (when set) with the percentage of `done` rows out of `total` each time
// it moves by at least one.
class ExportProgressSteps {
  public:
    ExportProgressSteps(const ExportProgress& progress, std::size_t total)
        : progress_(progress), total_(total) {}
    void rowDone(std::size_t done);

  private:
    const ExportProgress& progress_;
    std::size_t total_;
    int last_ = -1;
};

// The widest cell of each column (header included), in characters.
std::vector<std::size_t> columnTextWidths(const ListExportTable& table);

}  // namespace toolkit
