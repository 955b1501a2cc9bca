#include <gtest/gtest.h>

#include "partybook/core/row_layout.h"
#include "partybook/core/row_list.h"
#include "partybook/core/row_search.h"
#include "partybook/tests/sample_users.h"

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

TEST(RowSearch, FindContinueAndTheEnd) {
    const RowList rows = listOf({
        sampleUser("0301000007", "ООО Альфа", "0300"),
        sampleUser("0301000023", "МУП Водоканал", "0301"),
        sampleUser("0301000031", "ооо гамма", "0302"),
        sampleUser("5001000004", "ИП Иванов", "1204"),
    });
    RowSearch search;
    SearchOutcome outcome = search.find(rows, w("ооо"));
    EXPECT_EQ(outcome.found, 0u);
    EXPECT_EQ(outcome.info, "");
    EXPECT_EQ(outcome.continueEnabled, true);

    outcome = search.findNext(rows, w("ооо"));
    EXPECT_EQ(outcome.found, 2u);
    EXPECT_FALSE(outcome.continueEnabled.has_value()) << "Продолжить stays as it is";

    outcome = search.findNext(rows, w("ооо"));
    EXPECT_FALSE(outcome.found.has_value());
    EXPECT_EQ(u(outcome.info), "Достигнут конец списка!");
    EXPECT_EQ(outcome.continueEnabled, false);

    outcome = search.find(rows, w("ооо"));
    EXPECT_EQ(outcome.found, 0u) << "Найти starts from the top again";

    outcome = search.find(rows, w("5001"));
    EXPECT_EQ(outcome.found, 3u) << "the INN is searched too";

    outcome = search.find(rows, w("Петров"));
    EXPECT_FALSE(outcome.found.has_value());
    EXPECT_EQ(u(outcome.info), "Строка не найдена!");
    EXPECT_EQ(outcome.continueEnabled, false);

    outcome = search.find(rows, "");
    EXPECT_FALSE(outcome.found.has_value());
    EXPECT_EQ(outcome.info, "") << "an empty text only clears the label";
    EXPECT_FALSE(outcome.continueEnabled.has_value());

    outcome = search.find(rows, w("ООО А"));
    EXPECT_EQ(outcome.found, 0u) << "blanks inside the text count";
    outcome = search.find(rows, w(" гамма"));
    EXPECT_EQ(outcome.found, 2u) << "the text is not trimmed";
}

TEST(RowSearch, LooksOnlyAtInnAndName) {
    WaterUser user = sampleUser("0301000007", "ООО Альфа", "0300");
    user.UADR = w("Москва");
    const RowList rows = listOf({user});
    RowSearch search;
    EXPECT_FALSE(search.find(rows, w("москва")).found.has_value());
}

}  // namespace
}  // namespace partybook
