/*
 * Turns row counts into whole percentages for the writers and measures each column's widest text
 * for sizing.
 */
#include "toolkit/core/list_export_table.h"

#include <algorithm>

namespace toolkit {

void ExportProgressSteps::rowDone(std::size_t done) {
    if (!progress_) {
        return;
    }
    // Whole percentages, reported only when they change: with 3 rows it reports 33, 66, 100; with
    // no rows it reports 100.
    const int percent = total_ == 0 ? 100 : static_cast<int>(done * 100 / total_);
    if (percent != last_) {
        last_ = percent;
        progress_(percent);
    }
}

std::vector<std::size_t> columnTextWidths(const ListExportTable& table) {
    // Windows-1251 is one byte per character.
    std::vector<std::size_t> widths(table.header.size(), 0);
    for (std::size_t column = 0; column < table.header.size(); ++column) {
        widths[column] = table.header[column].size();
    }
    for (const auto& row : table.rows) {
        // Cells past the header's width are not measured.
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    return widths;
}

}  // namespace toolkit
