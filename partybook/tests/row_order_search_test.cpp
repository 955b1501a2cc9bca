#include <gtest/gtest.h>

#include "partybook/core/row_layout.h"
#include "partybook/core/row_list.h"
#include "partybook/tests/sample_users.h"
#include "toolkit/core/list_search.h"

namespace partybook {
namespace {

using testing::sampleUser;
using testing::u;
using testing::w;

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
    list.sort(RowOrder::ByName);
    EXPECT_EQ(rowsOf(list), rowsOf(listOf({otherOffice, first, second})))
        << "office 0200 before 0300; the two others in their old order";
    list.sort(RowOrder::ByInn);
    EXPECT_EQ(rowsOf(list), rowsOf(listOf({otherOffice, first, second})));
}

TEST(RowList, ShortInnBeforeLongerInnWithTheSameDigits) {
    RowList list = listOf({sampleUser("123456789012", "Б", ""), sampleUser("1234567890", "В", ""),
                           sampleUser("12345678901", "А", "")});
    list.sort(RowOrder::ByInn);
    EXPECT_EQ(shown(list),
              (std::vector<std::string>{"1234567890 В", "12345678901 А", "123456789012 Б"}));
}

// "Найти" and "Продолжить" look at the INN and the name of a row, nothing else.
TEST(RowList, SearchedTextIsInnAndName) {
    WaterUser user = sampleUser("0301000007", "ООО Альфа", "0300");
    user.UADR = w("Москва");
    const RowList rows = listOf({sampleUser("0301000023", "МУП Водоканал", "0301"), user});
    toolkit::ListSearch search;
    const toolkit::ListSearch::EntryText searched = [&](std::size_t i) {
        return rows.searchedText(i);
    };
    EXPECT_EQ(search.find(rows.size(), searched, w("0301000007")).found, 1u) << "the INN";
    EXPECT_EQ(search.find(rows.size(), searched, w("альфа")).found, 1u) << "the name";
    EXPECT_FALSE(search.find(rows.size(), searched, w("москва")).found.has_value())
        << "the address is not searched";
}

}  // namespace
}  // namespace partybook
