/*
 * Checks the lookups that turn category and type codes into names, and the code lists they read
 * from. A lookup finds the code's text in a list of "code,name;" items and returns the name after
 * it. That name stops at the next ';', at the end of the list or after 50 characters, whichever
 * comes first. Results are in Windows-1251, so they are converted to UTF-8 before comparing.
 */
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
    // Unknown, empty and "00" codes give an empty name. Code "63" shows the limit: its name comes
    // back cut to exactly 50 characters. The last case pins that a one-digit code matches inside a
    // longer code's text and returns the name with its leading comma.
    const std::vector<Case> cases = {
        {"first category", categoryName, "1", "Естественный"},
        {"last category", categoryName, "3", "Модифицированный"},
        {"unknown category", categoryName, "4", ""},
        {"river", typeName, "21", "Река"},
        {"first type", typeName, "10", "Водоем"},
        {"last type", typeName, "90", "Торфяные угодия"},
        {"sea", typeName, "50", "Море"},
        {"name cut by the 50-character window", typeName, "63",
         "Месторождение подземных вод (Подземный водный объе"},
        {"name of exactly the window", typeName, "62",
         "Бассейн подземных вод (Подземный водный объект)"},
        {"code 00 has no name", typeName, "00", ""},
        {"empty code", typeName, "", ""},
        {"one digit found inside a two-digit code", typeName, "1", ",Водоем"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(c.lookup(c.code)), c.expected) << c.name;
    }
}

// Every item in a list ends with ';', so counting semicolons gives the number of type codes, and
// the last character must be ';'.
TEST(CodeNames, ListsHoldEveryCodeOnce) {
    EXPECT_EQ(utf8(categoryList()), "1,Естественный;2,Искусственные;3,Модифицированный;");
    int items = 0;
    for (const char c : typeList()) {
        items += c == ';';
    }
    EXPECT_EQ(items, 37);
    EXPECT_EQ(typeList().back(), ';');
}

// A name at the very end of the list, with no closing ';', is still returned. A code with no name
// after it, or with only a comma after it, gives an empty string.
TEST(CodeNames, NameWindowStopsAtTheEndOfTheList) {
    EXPECT_EQ(codeName("7,ab", "7"), "ab");
    EXPECT_EQ(codeName("7", "7"), "");
    EXPECT_EQ(codeName("7,", "7"), "");
}

}  // namespace
}  // namespace waterbook
