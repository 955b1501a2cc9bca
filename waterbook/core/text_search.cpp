/*
 * Case-blind substring search over the list's entries, and the two button steps built on it.
 * FindFirst and FindNext both call FindText and differ only in where the scan starts and which
 * message a miss leaves. The returned nextPosition is what the caller passes back to "Продолжить".
 */
#include "waterbook/core/text_search.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace waterbook {

std::optional<std::size_t> FindText(const std::vector<std::string>& entries, std::string_view text,
                                    std::size_t from) {
    if (text.empty()) {
        return std::nullopt;
    }
    const std::string wanted = toolkit::UpperCyr(text);
    // Each entry is upper-cased again on every scan. A `from` at or past the end returns nothing
    // without looking at any entry.
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (toolkit::UpperCyr(entries[i]).find(wanted) != std::string::npos) {
            return i;
        }
    }
    return std::nullopt;
}

SearchStep FindFirst(const std::vector<std::string>& entries, std::string_view text,
                     std::size_t position) {
    SearchStep step;
    step.nextPosition = position;
    // The scan always starts at entry 0; `position` only survives as nextPosition when nothing is
    // found.
    step.hit = FindText(entries, text, 0);
    if (step.hit) {
        step.nextPosition = *step.hit + 1;
        step.continueEnabled = true;
    } else {
        step.message = toolkit::cp1251("Строка не найдена!");
    }
    return step;
}

SearchStep FindNext(const std::vector<std::string>& entries, std::string_view text,
                    std::size_t position) {
    SearchStep step;
    step.nextPosition = position;
    // A hit at 4 sets nextPosition to 5, so the next press starts just after it. A miss keeps
    // `position` and leaves continueEnabled false.
    step.hit = FindText(entries, text, position);
    if (step.hit) {
        step.nextPosition = *step.hit + 1;
        step.continueEnabled = true;
    } else {
        step.message = toolkit::cp1251("Достигнут конец списка!");
    }
    return step;
}

}  // namespace waterbook
