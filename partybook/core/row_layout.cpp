/*
 * Turns a record into its fixed-width list row, and reads columns and the visible line back from
 * such rows.
 */
#include "partybook/core/row_layout.h"

#include "toolkit/core/text_helpers.h"

namespace partybook {

std::string rowOf(const WaterUser& user) {
    std::string row;
    row.reserve(kRowWidth);
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Each field is padded to its column width in field order, so every column starts at its
        // offset.
        row += toolkit::PadRight(user.*fields[i].member, static_cast<int>(kFieldColumns[i].width));
    }
    return row;
}

std::string_view rowColumn(std::string_view row, RowColumn column) {
    // A row ending before the column gives an empty view; one ending inside it gives the part
    // present.
    if (column.offset >= row.size()) {
        return {};
    }
    return row.substr(column.offset, column.width);
}

std::string visibleLine(std::string_view row) {
    const bool failedChecks =
        rowColumn(row, column::kErr).find_first_not_of(' ') != std::string_view::npos;
    std::string line(1, failedChecks ? '-' : ' ');
    line += row.substr(0, kVisibleWidth);
    return line;
}

}  // namespace partybook
