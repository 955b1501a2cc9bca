/*
 * Converts between the three fixed-column texts of the main list: row list entries, the visible
 * rows shown in the list box, and the sort list entries used for ordering by code. Each converter
 * cuts and pads by character position, so a text made by one of them can be read back by another.
 */
#include "waterbook/core/list_rows.h"

#include "toolkit/core/text_helpers.h"
#include "waterbook/core/water_body_code.h"

namespace waterbook {
namespace {

// Characters `from` to `to` (from 1, inclusive) of a text, as far as it reaches.
std::string_view characters(std::string_view text, std::size_t from, std::size_t to) {
    // A start past the end gives an empty text, and a count past the end stops at the text's end:
    // characters("abc", 2, 10) gives "bc".
    if (from > text.size()) {
        return {};
    }
    return text.substr(from - 1, to - from + 1);
}

std::string_view charactersFrom(std::string_view text, std::size_t from) {
    return from > text.size() ? std::string_view() : text.substr(from - 1);
}

}  // namespace

std::string rowEntry(std::string_view name, std::string_view code, std::string_view gvkCode) {
    std::string entry = toolkit::PadRight(name, kNameWidth);
    entry += code;
    std::string_view gvk = gvkCode;
    // Trailing blanks are dropped only from the GVK code; the name is padded to 60 and the code is
    // appended unchanged.
    while (!gvk.empty() && gvk.back() == ' ') {
        gvk.remove_suffix(1);
    }
    entry += gvk;
    return entry;
}

std::string codeOfEntry(std::string_view entry) {
    return std::string(characters(entry, 61, 83));
}

// The code (61-83) moves to the front, followed by four blanks, so the name starts at 28 and the
// trimmed GVK code at 88.
std::string visibleRow(std::string_view entry) {
    std::string row(characters(entry, 61, 83));
    row += "    ";
    row += toolkit::PadRight(characters(entry, 1, 60), kNameWidth);
    row += toolkit::TrimText(charactersFrom(entry, 84));
    return row;
}

std::string codeOfVisibleRow(std::string_view row) {
    return std::string(characters(row, 1, kWaterBodyCodeLength));
}

// The key takes characters 1-9, 11 and 13-22 of the visible row, skipping 10 and 12, which gives
// 20 characters; PadRight fills the key to 20 when the row is shorter.
std::string sortEntry(std::string_view visibleRow) {
    std::string key(characters(visibleRow, 1, 9));
    key += characters(visibleRow, 11, 11);
    key += characters(visibleRow, 13, 22);
    return toolkit::PadRight(key, 20) + std::string(visibleRow);
}

std::string visibleRowOfSortEntry(std::string_view sortEntry) {
    return std::string(characters(sortEntry, 21, 220));
}

// Inside a sort entry the visible row starts at 21, so the code sits at 21-43, the name at 48-107
// and the GVK code from 108 on.
std::string rowEntryOfSortEntry(std::string_view sortEntry) {
    std::string entry = toolkit::PadRight(characters(sortEntry, 48, 107), kNameWidth);
    entry += characters(sortEntry, 21, 43);
    entry += toolkit::TrimText(characters(sortEntry, 108, 157));
    return entry;
}

}  // namespace waterbook
