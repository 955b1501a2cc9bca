#include "waterbook/core/code_names.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/text/code_page.h"

namespace waterbook {
namespace {

std::string utf8(const std::string& cp1251) {
    return storage::text::cp1251ToUtf8(cp1251);
}

TEST(CodeNames, CategoryAndTypeNames) {
    struct Case {
        const char* name;
        std::string (*lookup)(std::string_view);
        const char* code;
        const char* expected;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"first category", CategoryName, "1", "Естественный"},
        {"last category", CategoryName, "3", "Модифицированный"},
        {"unknown category", CategoryName, "4", ""},
        {"river", TypeName, "21", "Река"},
        {"first type", TypeName, "10", "Водоем"},
        {"last type", TypeName, "90", "Торфяные угодия"},
        {"sea", TypeName, "50", "Море"},
        {"name cut by the 50-character window", TypeName, "63",
         "Месторождение подземных вод (Подземный водный объе"},
        {"name of exactly the window", TypeName, "62",
         "Бассейн подземных вод (Подземный водный объект)"},
        {"code 00 has no name", TypeName, "00", ""},
        {"empty code", TypeName, "", ""},
        {"one digit found inside a two-digit code", TypeName, "1", ",Водоем"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(c.lookup(c.code)), c.expected) << c.name;
    }
}

TEST(CodeNames, ListsHoldEveryCodeOnce) {
    EXPECT_EQ(utf8(CategoryList()), "1,Естественный;2,Искусственные;3,Модифицированный;");
    int items = 0;
    for (const char c : TypeList()) {
        items += c == ';';
    }
    EXPECT_EQ(items, 37);
    EXPECT_EQ(TypeList().back(), ';');
}

TEST(CodeNames, NameWindowStopsAtTheEndOfTheList) {
    EXPECT_EQ(CodeName("7,ab", "7"), "ab");
    EXPECT_EQ(CodeName("7", "7"), "");
    EXPECT_EQ(CodeName("7,", "7"), "");
}

}  // namespace
}  // namespace waterbook
