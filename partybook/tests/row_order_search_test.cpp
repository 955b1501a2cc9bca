/*
 * Checks RowList, the list of formatted rows built from WaterUser records. The helpers turn users
 * into a list in the given order and read its rows back, either whole or as trimmed "INN name"
 * pairs. The tests cover sorting by name and by INN, rows that survive a large list and re-sorting
 * intact, comparing two lists row by row, and the text that the toolkit's ListSearch is given for
 * each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "partybook/core/row_layout.h"
#include "partybook/core/row_list.h"
#include "partybook/tests/sample_users.h"
#include "toolkit/core/list_search.h"

namespace partybook {
namespace {

using testing::sampleUser;
using testing::u;
using testing::w;

// Appends in the given order, so a test's expectations can rely on the input order of equal rows.
RowList listOf(const std::vector<WaterUser>& users) {
    RowList list;
    for (const auto& user : users) {
        list.append(user);
    }
    return list;
}

std::vector<std::string> rowsOf(const RowList& list) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        rows.push_back(list.row(i));
    }
    return rows;
}

// "INN name" of each row, for readable comparisons.
std::vector<std::string> shown(const RowList& list) {
    std::vector<std::string> texts;
    for (const auto& row : rowsOf(list)) {
        // Trims both columns because rows hold them padded to their layout width.
        texts.push_back(u(toolkit::TrimText(rowColumn(row, column::kInn))) + " " +
                        u(toolkit::TrimText(rowColumn(row, column::kName))));
    }
    return texts;
}

TEST(RowList, NameOrderAndBackToInnOrder) {
    RowList list = listOf({
        sampleUser("0301000007", "ООО Яблоко", "0300"),
        sampleUser("0301000023", "ооо альфа", "0301"),
        sampleUser("0301000031", "ООО Альфа", "0302"),
        sampleUser("0301000007", "ООО Бета", "0300"),
        sampleUser("5001000004", "Zeta Ltd", "1204"),
        sampleUser("7701000002", "АО Ёж", "1203"),
        sampleUser("7701000010", "АО Еж", "1203"),
    });
    // Besides the stated rule, the two "ООО" names that differ only in case keep their input
    // order, which puts 0301000023 before 0301000031.
    list.sort(RowOrder::ByName);
    EXPECT_EQ(shown(list), (std::vector<std::string>{
                               "7701000010 АО Еж",
                               "7701000002 АО Ёж",
                               "0301000023 ооо альфа",
                               "0301000031 ООО Альфа",
                               "0301000007 ООО Бета",
                               "0301000007 ООО Яблоко",
                               "5001000004 Zeta Ltd",
                           }))
        << "case-insensitive Russian order, Cyrillic before Latin; equal names by INN";
    // Under ByInn, the name breaks the tie between the two 0301000007 rows.
    list.sort(RowOrder::ByInn);
    EXPECT_EQ(shown(list), (std::vector<std::string>{
                               "0301000007 ООО Бета",
                               "0301000007 ООО Яблоко",
                               "0301000023 ооо альфа",
                               "0301000031 ООО Альфа",
                               "5001000004 Zeta Ltd",
                               "7701000002 АО Ёж",
                               "7701000010 АО Еж",
                           }))
        << "equal INNs by name";
}

TEST(RowList, RowsEqualButForCaseKeepTheirOrderAndTheRestOfTheRowDecides) {
    const auto first = sampleUser("0301000007", "ООО Альфа", "0300");
    const auto second = sampleUser("0301000007", "ооо альфа", "0300");
    const auto otherOffice = sampleUser("0301000007", "ООО альфа", "0200");
    RowList list = listOf({first, second, otherOffice});
    // All three names are equal apart from case and share one INN, so only the office (BVU) can
    // order them.
    list.sort(RowOrder::ByName);
    EXPECT_EQ(rowsOf(list), rowsOf(listOf({otherOffice, first, second})))
        << "office 0200 before 0300; the two others in their old order";
    list.sort(RowOrder::ByInn);
    // Under ByInn the INN ties as well, so the result is the same as under ByName.
    EXPECT_EQ(rowsOf(list), rowsOf(listOf({otherOffice, first, second})));
}

TEST(RowList, ShortInnBeforeLongerInnWithTheSameDigits) {
    RowList list = listOf({sampleUser("123456789012", "Б", ""), sampleUser("1234567890", "В", ""),
                           sampleUser("12345678901", "А", "")});
    // The INNs share their first ten digits, so length alone decides the order.
    list.sort(RowOrder::ByInn);
    EXPECT_EQ(shown(list),
              (std::vector<std::string>{"1234567890 В", "12345678901 А", "123456789012 Б"}));
}

// "Найти" and "Продолжить" look at the INN and the name of a row, nothing else.
// Megabytes of texts: rows of every length, so that many land at the end of the list's
// storage and the next ones start afresh; every row comes back whole, also when re-ordered.
TEST(RowList, LongListKeepsEveryRowWhole) {
    std::vector<WaterUser> users;
    for (int i = 0; i < 4000; ++i) {
        // Because 7919 and 4000 share no factor, i*7919 % 4000 runs through 0..3999 once each, so
        // all 4000 INNs differ; for example, i=1 gives "1000003919".
        const std::string number = std::to_string(1000000000 + (i * 7919) % 4000);
        WaterUser user = sampleUser(number.c_str(), "", "0101");
        // Appends a repeated byte, between 0 and 189 of them, so that row lengths vary widely.
        user.NAME =
            w("Водоканал ") + number + std::string(static_cast<std::size_t>(i % 190), '\xDF');
        user.UADR = std::string(static_cast<std::size_t>(i % 160), 'a');
        // The factual address takes every length from 64 to 160 characters.
        user.FADR = std::string(160, 'b').substr(static_cast<std::size_t>(i % 97));
        users.push_back(user);
    }
    RowList list = listOf(users);
    std::vector<std::string> expected;
    for (const WaterUser& user : users) {
        expected.push_back(rowOf(user));
    }
    // Before any sort, the rows must match rowOf output in the order they were appended.
    ASSERT_EQ(rowsOf(list), expected);

    list.sort(RowOrder::ByName);
    std::vector<std::string> sorted = rowsOf(list);
    // Sorting both sides compares the rows as a multiset, whatever order ByName chose.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << "the same rows in another order";
}

TEST(RowList, SameRowsAreTheSameTextsInTheSameOrder) {
    const std::vector<WaterUser> users = {sampleUser("7701000002", "ООО Мосводо", "1201"),
                                          sampleUser("500100000412", "МУП Водоканал", "1204")};
    WaterUser moved = users[1];
    moved.UADR = w("г. Москва, ул. Тверская, 2");
    WaterUser longer = users[1];
    // " 1" moves from the end of UADR to the end of NAME, so the two fields together hold the same
    // characters; a list that compared only the joined text would call the rows the same.
    longer.NAME = w("МУП Водоканал 1");  // one field longer, the next one shorter
    longer.UADR = w("г. Москва, ул. Тверская,");
    struct Case {
        const char* name;
        std::vector<WaterUser> other;
        bool same;
    };
    const Case cases[] = {
        {"read again unchanged", users, true},
        {"an address changed", {users[0], moved}, false},
        {"texts shifted between fields", {users[0], longer}, false},
        {"in another order", {users[1], users[0]}, false},
        {"a row fewer", {users[0]}, false},
    };
    for (const Case& each : cases) {
        // Each side is built from a new list, so the comparison looks only at the rows' content
        // and order.
        EXPECT_EQ(listOf(users).sameRows(listOf(each.other)), each.same) << each.name;
    }
}

TEST(RowList, SearchedTextIsInnAndName) {
    WaterUser user = sampleUser("0301000007", "ООО Альфа", "0300");
    user.UADR = w("Москва");
    // sampleUser gives both users an address containing "Москва" by default, so the address search
    // below has two chances to match and must still find nothing.
    const RowList rows = listOf({sampleUser("0301000023", "МУП Водоканал", "0301"), user});
    toolkit::ListSearch search;
    const toolkit::ListSearch::EntryText searched = [&](std::size_t i) {
        return rows.searchedText(i);
    };
    EXPECT_EQ(search.find(rows.size(), searched, w("0301000007")).found, 1u) << "the INN";
    // The name is stored with capitals, so a match here means the search ignores case.
    EXPECT_EQ(search.find(rows.size(), searched, w("альфа")).found, 1u) << "the name";
    EXPECT_FALSE(search.find(rows.size(), searched, w("москва")).found.has_value())
        << "the address is not searched";
}

}  // namespace
}  // namespace partybook
