/*
 * Walks the sheet row by row through the cell reader. It passes over short first cells and stops
 * at a run of five empty first cells. Each water-user row is read into a SheetRow and handed to
 * take at once. Any unreadable cell ends the walk with nothing.
 */
#include "partybook/core/sheet_rows.h"

#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

constexpr int kEmptyRowsThatEnd = 5;
constexpr std::size_t kLongestNote = 7;

}  // namespace

std::optional<int> readSheetRows(const CellReader& cell,
                                 const std::function<void(const SheetRow&)>& take) {
    const auto firstCell = [&cell](int row) -> std::optional<std::string> {
        auto text = cell(row, 1);
        if (!text) {
            return std::nullopt;
        }
        return toolkit::TrimText(*text);
    };
    for (int r = 1;; ++r) {
        auto inn = firstCell(r);
        if (!inn) {
            return std::nullopt;
        }
        if (inn->empty()) {
            int next = r + 1;
            for (; next < r + kEmptyRowsThatEnd; ++next) {
                inn = firstCell(next);
                if (!inn) {
                    return std::nullopt;
                }
                if (!inn->empty()) {
                    break;
                }
            }
            // Example: with r = 10 and rows 11-14 empty, next reaches 15 and reading ends at 10. A
            // text at row 12 breaks with next at 12, and that row is handled below.
            if (next == r + kEmptyRowsThatEnd) {
                return r;
            }
            r = next;
        }
        if (inn->size() <= kLongestNote) {
            continue;
        }
        SheetRow row;
        row.row = r;
        row.cells[0] = *inn;
        for (std::size_t i = 1; i < SheetRow::kCells; ++i) {
            // Cells 1 to 10 come from columns 2 to 11, and the last cell from column 14.
            const int column = i + 1 < SheetRow::kCells ? static_cast<int>(i) + 1
                                                        : SheetRow::kAdministrationColumn;
            const auto text = cell(r, column);
            if (!text) {
                return std::nullopt;
            }
            row.cells[i] = toolkit::TrimText(*text);
        }
        take(row);
    }
}

}  // namespace partybook
