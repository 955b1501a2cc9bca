#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "partybook/core/row_list.h"

// "Найти" (`Bp`) and "Продолжить" (`Bpp`) over the row list: the first row, from the top
// or after the last hit, whose INN and name in capitals (`UpperCyr`) hold the search text
// in capitals. The search text is taken as typed, blanks included.
namespace partybook {

// What the window does after a search.
struct SearchOutcome {
    std::optional<std::size_t> found;     // the row to select, focus and show
    std::string info;                     // the new text of the red label `Linf`
    std::optional<bool> continueEnabled;  // the new state of `Bpp`; nothing: unchanged
};

class RowSearch {
  public:
    // "Найти": from the first row; an empty text only clears `Linf`.
    SearchOutcome find(const RowList& rows, std::string_view text);
    // "Продолжить": from the row after the last hit.
    SearchOutcome findNext(const RowList& rows, std::string_view text);

  private:
    std::optional<std::size_t> firstMatch(const RowList& rows, std::string_view text) const;

    std::size_t position_ = 0;  // where "Продолжить" goes on
};

}  // namespace partybook
