#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// "Найти" and "Продолжить" under the main lists: the first entry, from the top or after the
// last hit, whose text in capitals (upperCyr, "ё" kept apart) holds the search text in
// capitals. The search text is taken as typed, blanks included; an empty text finds nothing
// (the main windows do not search for it at all).
namespace toolkit {

// What the window does after a search.
struct SearchOutcome {
    std::optional<std::size_t> found;  // the entry to select and show
    std::string message;               // the new text of the red label under the list
    std::optional<bool> continueEnabled;  // the new state of "Продолжить"; nothing: unchanged
};

class ListSearch {
  public:
    // The searched text of entry `index` (Windows-1251).
    using EntryText = std::function<std::string(std::size_t index)>;

    // "Найти": from the first of `count` entries.
    SearchOutcome find(std::size_t count, const EntryText& entryText, std::string_view text);
    // "Продолжить": from the entry after the last hit.
    SearchOutcome findNext(std::size_t count, const EntryText& entryText, std::string_view text);

  private:
    std::optional<std::size_t> firstMatch(std::size_t count, const EntryText& entryText,
                                          std::string_view text) const;

    std::size_t position_ = 0;  // where "Продолжить" goes on
};

}  // namespace toolkit
