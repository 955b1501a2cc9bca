#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

// A table of stand-ins of a code page: each character it lacks with the close character it
// writes instead, ordered by character.
namespace storage::text {

struct StandIn {
    char32_t character;
    char32_t standIn;
};

template <std::size_t N>
constexpr bool isOrderedByCharacter(const StandIn (&table)[N]) {
    return std::is_sorted(
        std::begin(table), std::end(table),
        [](const StandIn& a, const StandIn& b) { return a.character < b.character; });
}

// The stand-in of `codePoint` in `table`, or nothing when the table has none.
template <std::size_t N>
std::optional<char32_t> standInFrom(const StandIn (&table)[N], char32_t codePoint) {
    const auto found = std::lower_bound(
        std::begin(table), std::end(table), codePoint,
        [](const StandIn& entry, char32_t wanted) { return entry.character < wanted; });
    if (found == std::end(table) || found->character != codePoint) {
        return std::nullopt;
    }
    return found->standIn;
}

}  // namespace storage::text
