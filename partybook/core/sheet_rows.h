#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

// The rows of the water-user sheet and the rules by which they are read, row r from 1:
//
//   - column 1 of row r empty: when it is empty in the 4 rows after r as well (5 empty
//     rows in a row) the reading ends at r; otherwise r moves to the first of those rows
//     that is not empty;
//   - column 1 of more than 7 characters: a water user (columns 1-11 and 14 are read);
//   - column 1 of 7 characters or fewer (a heading, a note): passed over;
//   - then the next row.
//
// Every cell is taken trimmed.
namespace partybook {

// Columns 1-11 and 14 of one water-user row, trimmed, in that order.
struct SheetRow {
    static constexpr int kAdministrationColumn = 14;
    static constexpr std::size_t kCells = 12;

    int row = 0;
    std::array<std::string, kCells> cells;
};

// The text of a cell (row, column), or nothing when it cannot be read.
using CellReader = std::function<std::optional<std::string>(int row, int column)>;

// Reads the sheet and hands every water-user row to `take`. Gives the row at which the
// reading ended, or nothing when a cell could not be read (the rows handed on so far
// stay handed on).
std::optional<int> readSheetRows(const CellReader& cell,
                                 const std::function<void(const SheetRow&)>& take);

}  // namespace partybook
