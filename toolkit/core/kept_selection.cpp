/*
 * Picks the new selection by indexing the new keys by row, then searching the old keys from the
 * old selection forward, then backward.
 */
#include "toolkit/core/kept_selection.h"

#include <algorithm>
#include <unordered_map>

namespace toolkit {

std::optional<std::size_t> keptSelection(const std::vector<std::string>& keysBefore,
                                         std::optional<std::size_t> selectedBefore,
                                         const std::vector<std::string>& keysAfter) {
    if (keysAfter.empty()) {
        return std::nullopt;
    }
    // A selection past the end of the old list counts as none.
    if (!selectedBefore || *selectedBefore >= keysBefore.size()) {
        return 0;
    }
    std::unordered_map<std::string, std::size_t> placeAfter;
    placeAfter.reserve(keysAfter.size());
    for (std::size_t i = 0; i < keysAfter.size(); ++i) {
        placeAfter.emplace(keysAfter[i], i);  // a repeated key keeps its first row
    }
    const std::size_t selected = *selectedBefore;
    for (std::size_t i = selected; i < keysBefore.size(); ++i) {
        if (const auto found = placeAfter.find(keysBefore[i]); found != placeAfter.end()) {
            return found->second;
        }
    }
    // Walks from the row above the selection down to row 0. Example: before [a,b,c,d] with b
    // selected, after [a]: b, c and d are gone, so a gives row 0.
    for (std::size_t i = selected; i-- > 0;) {
        if (const auto found = placeAfter.find(keysBefore[i]); found != placeAfter.end()) {
            return found->second;
        }
    }
    return std::min(selected, keysAfter.size() - 1);
}

}  // namespace toolkit
