/*
 * Checks the built-in fixed lists: their sizes and first and last items, the shape of region and
 * office items, and the padded office entries built from them. It also checks the classifier of
 * kinds of activity, which is parsed line by line from a built-in text that must match the data
 * file byte for byte.
 */
#include "partybook/core/fixed_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "partybook/core/office_entries.h"
#include "partybook/core/okved_list.h"
#include "partybook/core/okved_text.h"
#include "partybook/tests/test_texts.h"

namespace partybook {
namespace {

using testing::u;
using testing::w;

TEST(FixedLists, SizesAndEnds) {
    struct ListCase {
        const char* name;
        const std::vector<std::string>& items;
        std::size_t size;
        const char* first;
        const char* last;
    };
    // The classifier ends with an item holding a single blank, which the parser keeps as a line of
    // its own.
    const ListCase cases[] = {
        {"administrations", administrationNames(), 15, "Амурское БВУ", "Нижне-Обское БВУ"},
        {"regions", regionItems(), 84, "01 Республика Адыгея", "92 город Севастополь"},
        {"offices", officeItems(), 95, "0100;Амурское БВУ", "1508;ОВР по Ямало-Ненецкому АО"},
        {"legal forms", legalFormItems(), 40,
         "39  ЮРИДИЧЕСКИЕ ЛИЦА, ЯВЛЯЮЩИЕСЯ КОММЕРЧЕСКИМИ ОРГАНИЗАЦИЯМИ",
         "99  ОРГАНИЗАЦИИ БЕЗ ПРАВ ЮРИДИЧЕСКОГО ЛИЦА"},
        {"forms of ownership", ownershipFormItems(), 33, "10  РОССИЙСКАЯ СОБСТВЕННОСТЬ",
         "61  Собственность государственных корпораций"},
        {"kinds of water user", waterUserKinds(), 3, "ЮЛ", "ФЛ"},
        {"kinds of activity", okvedItems(), 1849,
         "01        Сельское хозяйство, охота и предоставление услуг в этих областях", " "},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.items.size(), c.size) << c.name;
        EXPECT_EQ(u(c.items.front()), c.first) << c.name;
        EXPECT_EQ(u(c.items.back()), c.last) << c.name;
    }
}

TEST(FixedLists, RegionItemsCarryUniqueCodesAndNoMarkup) {
    std::set<std::string> codes;
    for (const auto& item : regionItems()) {
        // Each region item is a two-digit code, a blank and the name, with no markup.
        EXPECT_EQ(item[2], ' ') << u(item);
        EXPECT_EQ(item.find('<'), std::string::npos) << u(item);
        codes.insert(item.substr(0, 2));
    }
    // 84 distinct codes for 84 items means no code repeats.
    EXPECT_EQ(codes.size(), 84u);
    EXPECT_EQ(u(regionItems()[13]), "14 Республика Саха (Якутия)");
    EXPECT_EQ(u(regionItems()[78]), "79 Еврейская автономная область");
    // Codes are not contiguous: position 79 holds code 86, so positions and codes part ways from
    // here on.
    EXPECT_EQ(u(regionItems()[79]), "86 Ханты-Мансийский автономный округ-Югра");
}

TEST(FixedLists, OfficesFollowTheirAdministrations) {
    int administrations = 0;
    std::string administration;
    for (const auto& item : officeItems()) {
        ASSERT_EQ(item[4], ';') << u(item);
        // An office code ending in "00" is an administration. Its first two digits, counted from
        // 1, index administrationNames, so "12" is the twelfth name.
        if (item.substr(2, 2) == "00") {
            ++administrations;
            administration = item.substr(0, 2);
            EXPECT_EQ(item.substr(5), administrationNames()[std::stoul(administration) - 1])
                << u(item);
        } else {
            // Every other office carries the two-digit prefix of the administration listed last
            // before it.
            EXPECT_EQ(item.substr(0, 2), administration) << u(item);
        }
    }
    EXPECT_EQ(administrations, 15);
}

TEST(FixedLists, OfficeEntriesPadTheNameAndEndWithTheCode) {
    ASSERT_EQ(officeEntries().size(), 95u);
    const auto administrations = administrationEntries();
    ASSERT_EQ(administrations.size(), 15u);
    // The name is padded to 80 characters and followed by the four-digit code: 20 + 60 + 4 = 84.
    EXPECT_EQ(administrations[11], w("Московско-Окское БВУ") + std::string(60, ' ') + "1200");
    const auto divisions = divisionEntries("12");
    ASSERT_EQ(divisions.size(), 9u);
    EXPECT_EQ(u(divisions[2]),
              u(toolkit::cp1251("ОВР по городу Москве") + std::string(60, ' ') + "1203"));
    // An administration with no offices below it gives an empty list, not its own entry.
    EXPECT_TRUE(divisionEntries("02").empty()) << "Байкалводресурсы has no divisions";
    for (const auto& entry : officeEntries()) {
        EXPECT_EQ(entry.size(), 84u) << u(entry);
    }
}

TEST(OkvedList, BuiltInTextIsTheDataFile) {
    std::ifstream file(WD_SOURCE_DIR "/partybook/data/okved.txt", std::ios::binary);
    ASSERT_TRUE(file) << "partybook/data/okved.txt";
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(okvedText(), text);
}

TEST(OkvedList, ItemsOfTheClassifier) {
    const auto& items = okvedItems();
    std::size_t sections = 0;
    for (const auto& item : items) {
        // A '?' marks a character the conversion to code page 1251 could not hold.
        ASSERT_EQ(item.find('?'), std::string::npos) << "not in code page 1251: " << u(item);
        // A section line is a two-character code followed by blanks up to column 10 and then its
        // title.
        if (item.size() > 10 && item[2] == ' ' &&
            item.substr(0, 10).find_first_not_of(' ', 2) == std::string::npos) {
            ++sections;
        }
    }
    EXPECT_EQ(sections, 62u);
    EXPECT_EQ(u(items[3]), "01.11.1   Выращивание зерновых и зернобобовых культур");
    EXPECT_EQ(u(items[items.size() - 2]), "99.00     Деятельность экстерриториальных организаций");
    std::size_t notes = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each of the two notes takes two lines and follows an item whose code starts with 74.60.
        if (u(items[i]).starts_with("(введен   Изменением 2/2011 ОКВЭД")) {
            ++notes;
            EXPECT_EQ(u(items[i + 1]), "от        17.06.2011 N 134-ст)");
            EXPECT_TRUE(items[i - 1].starts_with("74.60.")) << u(items[i - 1]);
        }
    }
    EXPECT_EQ(notes, 2u);
}

TEST(OkvedList, ParseSplitsLinesOnly) {
    // Lines split on "\n", and a "\r" before it is dropped. A line holding only a blank stays, and
    // a final newline adds no empty item.
    EXPECT_EQ(parseOkvedItems("01  А\r\n \n"), (std::vector<std::string>{w("01  А"), " "}));
    // An empty line between two others is kept as an empty item, and empty text gives no items.
    EXPECT_EQ(parseOkvedItems("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(parseOkvedItems("").empty());
}

}  // namespace
}  // namespace partybook
