/*
 * Tests the list search. FindFirst and FindNext step through the entries from a position, matching
 * Latin and Cyrillic letters without regard to case except ё. They report a message at the end of
 * the list or when the text is absent, and FindText returns the index of a hit or nothing.
 */
#include "waterbook/core/text_search.h"

#include <gtest/gtest.h>

#include "toolkit/core/cp1251.h"

namespace waterbook {
namespace {

using toolkit::cp1251;

TEST(TextSearch, FindsWithoutRegardToCaseAndGoesOnToTheEnd) {
    const std::vector<std::string> entries = {cp1251("ВОЛГА"), cp1251("Ока"), cp1251("волгуша"),
                                              cp1251("Ёлка"), "Moscow"};
    // The hit at 0 sets nextPosition past it; the next call then finds index 2 and points at 3.
    SearchStep step = FindFirst(entries, cp1251("волг"), 0);
    EXPECT_EQ(step.hit, 0u);
    EXPECT_TRUE(step.continueEnabled);
    EXPECT_EQ(step.message, "");
    step = FindNext(entries, cp1251("волг"), step.nextPosition);
    EXPECT_EQ(step.hit, 2u);
    EXPECT_EQ(step.nextPosition, 3u);
    step = FindNext(entries, cp1251("волг"), step.nextPosition);
    EXPECT_FALSE(step.hit);
    EXPECT_FALSE(step.continueEnabled);
    EXPECT_EQ(step.message, cp1251("Достигнут конец списка!"));
    EXPECT_EQ(FindNext(entries, "x", 99).message, cp1251("Достигнут конец списка!"));

    EXPECT_EQ(FindText(entries, "mOsC", 0), 4u) << "Latin letters";
    EXPECT_FALSE(FindText(entries, cp1251("ёл"), 0)) << "ё is not folded";
    EXPECT_FALSE(FindText(entries, "", 0)) << "an empty text never matches";
    step = FindFirst(entries, cp1251("Дон"), 5);
    EXPECT_EQ(step.message, cp1251("Строка не найдена!"));
    EXPECT_EQ(step.nextPosition, 5u);
}

}  // namespace
}  // namespace waterbook
