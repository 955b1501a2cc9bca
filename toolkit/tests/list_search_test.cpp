/*
 * Tests ListSearch over a fixed five-entry list held in Windows-1251. find starts at the top of
 * the list, and findNext goes on after the last hit; each outcome carries the found index, a
 * message and whether continuing is enabled. The fixture converts every UTF-8 query to cp1251 and
 * passes the list size and an accessor on each call, so the search only reads entries through at_.
 * The search keeps its position between calls, which makes the order of calls within a test
 * significant.
 */
#include "toolkit/core/list_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"

namespace toolkit {
namespace {

class Search : public ::testing::Test {
  protected:
    SearchOutcome find(const char* utf8) {
        return search_.find(entries_.size(), at_, cp1251(utf8));
    }
    SearchOutcome findNext(const char* utf8) {
        return search_.findNext(entries_.size(), at_, cp1251(utf8));
    }

    std::vector<std::string> entries_ = {cp1251("ООО Альфа"), cp1251("МУП Водоканал"),
                                         cp1251("ооо гамма"), cp1251("Ёлка"), "Moscow"};
    // entries_ is declared above this member, so it is built first; at() throws on an index past
    // the end instead of reading outside the list.
    ListSearch::EntryText at_ = [this](std::size_t i) { return entries_.at(i); };
    ListSearch search_;
};

TEST_F(Search, FindContinueAndTheEnd) {
    SearchOutcome outcome = find("ооо");
    EXPECT_EQ(outcome.found, 0u);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(outcome.continueEnabled, true);

    // "ооо" matches entry 0 ("ООО Альфа") regardless of case and entry 2 ("ооо гамма"). Going on
    // from 0 gives 2, and a third call reaches the end of the list.
    outcome = findNext("ооо");
    EXPECT_EQ(outcome.found, 2u);
    EXPECT_FALSE(outcome.continueEnabled.has_value()) << "Продолжить stays as it is";

    outcome = findNext("ооо");
    EXPECT_FALSE(outcome.found.has_value());
    EXPECT_EQ(outcome.message, cp1251("Достигнут конец списка!"));
    EXPECT_EQ(outcome.continueEnabled, false);

    EXPECT_EQ(find("ооо").found, 0u) << "Найти starts from the top again";

    // A miss disables continuing, and the next findNext begins at the top again, giving 0.
    outcome = find("Петров");
    EXPECT_FALSE(outcome.found.has_value());
    EXPECT_EQ(outcome.message, cp1251("Строка не найдена!"));
    EXPECT_EQ(outcome.continueEnabled, false);
    EXPECT_EQ(findNext("ооо").found, 0u) << "after a miss of Найти, Продолжить starts at the top";

    outcome = find("");
    EXPECT_FALSE(outcome.found.has_value()) << "an empty text never matches";
    EXPECT_EQ(outcome.message, cp1251("Строка не найдена!"));
    EXPECT_EQ(findNext("").message, cp1251("Достигнут конец списка!"));
}

TEST_F(Search, WhatMatches) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::size_t> found;
    };
    // Capitals and Latin letters match regardless of case, while ё and Ё are compared as they
    // stand. So "ёл" misses "Ёлка" and "елка" misses it too. A leading blank still matches,
    // because "ооо гамма" contains " гамма".
    const Case cases[] = {
        {"capitals of Cyrillic", "ГАММА", 2},
        {"Latin letters", "mOsC", 4},
        {"blanks inside count", "ООО А", 0},
        {"not trimmed", " гамма", 2},
        {"е does not find ё", "елка", std::nullopt},
        {"ё is not put in capitals", "ёл", std::nullopt},
        {"Ё as it stands", "Ёл", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.text).found, c.found) << c.name;
    }
}

}  // namespace
}  // namespace toolkit
