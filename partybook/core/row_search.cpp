/*
 * Searches the row list for the first row whose INN and name, both upper-cased, contain the
 * upper-cased search text. position_ is the only state kept between calls: find resets it to 0,
 * and each hit moves it past that hit.
 */
#include "partybook/core/row_search.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {

std::optional<std::size_t> RowSearch::firstMatch(const RowList& rows, std::string_view text) const {
    const std::string wanted = toolkit::UpperCyr(text);
    if (wanted.empty()) {
        return std::nullopt;
    }
    // Starts at position_; when that is at or past the list's end, nothing is found.
    for (std::size_t i = position_; i < rows.size(); ++i) {
        const std::string searched = toolkit::UpperCyr(rows.searchedText(i));
        if (searched.find(wanted) != std::string::npos) {
            return i;
        }
    }
    return std::nullopt;
}

SearchOutcome RowSearch::find(const RowList& rows, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    position_ = 0;
    SearchOutcome outcome;
    outcome.found = firstMatch(rows, text);
    outcome.continueEnabled = outcome.found.has_value();
    if (outcome.found) {
        // A hit on row 4 sets 5, so findNext starts on the row after it.
        position_ = *outcome.found + 1;
    } else {
        outcome.info = toolkit::cp1251("Строка не найдена!");
    }
    return outcome;
}

SearchOutcome RowSearch::findNext(const RowList& rows, std::string_view text) {
    SearchOutcome outcome;
    // On a hit, continueEnabled stays empty, so Bpp keeps its state.
    outcome.found = firstMatch(rows, text);
    if (outcome.found) {
        position_ = *outcome.found + 1;
    } else {
        outcome.info = toolkit::cp1251("Достигнут конец списка!");
        outcome.continueEnabled = false;
    }
    return outcome;
}

}  // namespace partybook
