#include "waterbook/core/list_rows.h"

#include "toolkit/core/text_helpers.h"
#include "waterbook/core/water_body_code.h"

namespace waterbook {
namespace {

// Characters `from` to `to` (from 1, inclusive) of a text, as far as it reaches.
std::string_view Characters(std::string_view text, std::size_t from, std::size_t to) {
    if (from > text.size()) {
        return {};
    }
    return text.substr(from - 1, to - from + 1);
}

std::string_view From(std::string_view text, std::size_t from) {
    return from > text.size() ? std::string_view() : text.substr(from - 1);
}

}  // namespace

std::string RowEntry(std::string_view name, std::string_view code, std::string_view gvkCode) {
    std::string entry = toolkit::PadRight(name, kNameWidth);
    entry += code;
    std::string_view gvk = gvkCode;
    while (!gvk.empty() && gvk.back() == ' ') {
        gvk.remove_suffix(1);
    }
    entry += gvk;
    return entry;
}

std::string CodeOfEntry(std::string_view entry) {
    return std::string(Characters(entry, 61, 83));
}

std::string VisibleRow(std::string_view entry) {
    std::string row(Characters(entry, 61, 83));
    row += "    ";
    row += toolkit::PadRight(Characters(entry, 1, 60), kNameWidth);
    row += toolkit::TrimText(From(entry, 84));
    return row;
}

std::string CodeOfVisibleRow(std::string_view row) {
    return std::string(Characters(row, 1, kWaterBodyCodeLength));
}

std::string SortEntry(std::string_view visibleRow) {
    std::string key(Characters(visibleRow, 1, 9));
    key += Characters(visibleRow, 11, 11);
    key += Characters(visibleRow, 13, 22);
    return toolkit::PadRight(key, 20) + std::string(visibleRow);
}

std::string VisibleRowOfSortEntry(std::string_view sortEntry) {
    return std::string(Characters(sortEntry, 21, 220));
}

std::string RowEntryOfSortEntry(std::string_view sortEntry) {
    std::string entry = toolkit::PadRight(Characters(sortEntry, 48, 107), kNameWidth);
    entry += Characters(sortEntry, 21, 43);
    entry += toolkit::TrimText(Characters(sortEntry, 108, 157));
    return entry;
}

}  // namespace waterbook
