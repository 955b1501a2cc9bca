/*
 * ListSearch keeps one cursor, position_, shared by find and findNext: find restarts it at 0, each
 * hit moves it just past the hit, and firstMatch scans from it, so "Продолжить" after a hit on
 * entry 4 starts at entry 5.
 */
#include "toolkit/core/list_search.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace toolkit {

std::optional<std::size_t> ListSearch::firstMatch(std::size_t count, const EntryText& entryText,
                                                  std::string_view text) const {
    // Both sides go through UpperCyr, so the match ignores letter case; an empty search text
    // returns before any entry is read.
    const std::string wanted = UpperCyr(text);
    if (wanted.empty()) {
        return std::nullopt;
    }
    // A cursor at or past `count`, as after the list shrank, reads no entry and finds nothing.
    for (std::size_t i = position_; i < count; ++i) {
        if (UpperCyr(entryText(i)).find(wanted) != std::string::npos) {
            return i;
        }
    }
    return std::nullopt;
}

SearchOutcome ListSearch::find(std::size_t count, const EntryText& entryText,
                               std::string_view text) {
    position_ = 0;
    SearchOutcome outcome;
    outcome.found = firstMatch(count, entryText, text);
    outcome.continueEnabled = outcome.found.has_value();
    if (outcome.found) {
        position_ = *outcome.found + 1;
    } else {
        outcome.message = cp1251("Строка не найдена!");
    }
    return outcome;
}

SearchOutcome ListSearch::findNext(std::size_t count, const EntryText& entryText,
                                   std::string_view text) {
    SearchOutcome outcome;
    outcome.found = firstMatch(count, entryText, text);
    // On a hit continueEnabled stays empty, leaving the button as it is; a miss leaves position_
    // where it was.
    if (outcome.found) {
        position_ = *outcome.found + 1;
    } else {
        outcome.message = cp1251("Достигнут конец списка!");
        outcome.continueEnabled = false;
    }
    return outcome;
}

}  // namespace toolkit
