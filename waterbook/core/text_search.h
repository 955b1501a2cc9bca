#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "Найти" and "Продолжить" of the lists: the first entry, from a position on, whose
// upper-cased text (UpperCyr) contains the upper-cased search text.
namespace waterbook {

// The position of the first entry at or after `from` containing `text`; an empty text
// never matches.
std::optional<std::size_t> FindText(const std::vector<std::string>& entries, std::string_view text,
                                    std::size_t from);

// The state of a search: the position from which "Продолжить" goes on, and the message
// of the red label Linf.
struct SearchStep {
    std::optional<std::size_t> hit;
    std::size_t nextPosition = 0;  // hit + 1, or unchanged without a hit
    std::string message;  // empty, "Строка не найдена!" or "Достигнут конец списка!"
    bool continueEnabled = false;  // state of "Продолжить" afterwards
};

// "Найти": from the first entry.
SearchStep FindFirst(const std::vector<std::string>& entries, std::string_view text,
                     std::size_t position);
// "Продолжить": from `position`.
SearchStep FindNext(const std::vector<std::string>& entries, std::string_view text,
                    std::size_t position);

}  // namespace waterbook
