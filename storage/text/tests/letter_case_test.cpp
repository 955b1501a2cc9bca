/*
 * Tests the Windows-1251 letter case helpers on Latin, Russian, Ukrainian and Belarusian letters,
 * with cases written in UTF-8 and converted before each call.
 */
#include "storage/text/letter_case.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/text/code_page.h"

namespace storage::text {
namespace {

TEST(LetterCase, ComparesLatinAndCyrillicIgnoringCase) {
    struct Case {
        const char* a;  // UTF-8 here, compared in Windows-1251
        const char* b;
        bool equal;
    };
    // "[" and "{" differ only by 0x20, as case pairs do, but are not letters; Е and Ё are distinct
    // letters; "?" must not equal Я.
    const std::vector<Case> cases = {
        {"ИНН.xls", "инн.XLS", true},
        {"Ёж", "ёЖ", true},
        {"Ґанок", "ґАНОК", true},
        {"Їжак Ў", "їЖАК ў", true},
        {"SVOGVR.DBF", "svogvr.dbf", true},
        {"Е", "Ё", false},
        {"abc", "abcd", false},
        {"[", "{", false},
        {"?", "Я", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalIgnoringCase(utf8ToCp1251(c.a), utf8ToCp1251(c.b)), c.equal)
            << c.a << " / " << c.b;
    }
}

TEST(LetterCase, LowersOnlyLetters) {
    EXPECT_EQ(cp1251ToUtf8(lowerCase(utf8ToCp1251("АЯЁЂЃЉЏ Z9_№«"))), "аяёђѓљџ z9_№«");
    for (unsigned value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        // Lowering twice gives what lowering once gives, for all 256 bytes.
        EXPECT_EQ(lowerCaseLetter(lowerCaseLetter(c)), lowerCaseLetter(c)) << value;
    }
}

}  // namespace
}  // namespace storage::text
