/*
 * Table-driven checks of the text helpers on single-byte strings: padding to a width, trimming,
 * repetition, upper-casing and picking a numbered field. Each case carries a name or its input, so
 * a failing expectation says which case broke.
 */
#include "toolkit/core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"

namespace toolkit {
namespace {

// One padding case, shared by PadRight and PadCentre; the name goes into the failure message.
struct PadCase {
    const char* name;
    std::string text;
    int width;
    std::string expected;
};

// PadRight both fills and cuts: 65 characters come back as the first 60, and a zero or negative
// width gives an empty string.
TEST(TextHelpers, PadRight) {
    const std::vector<PadCase> cases = {
        {"long name cut to 60", std::string(60, 'N') + "TAILS", 60, std::string(60, 'N')},
        {"empty text to 3", "", 3, "   "},
        {"short text", "ab", 4, "ab  "},
        {"exact width", "abc", 3, "abc"},
        {"zero width", "abc", 0, ""},
        {"negative width", "abc", -2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadRight(c.text, c.width), c.expected) << c.name;
    }
}

// PadCentre puts the smaller half of the spare room on the left: "ab" in 5 leaves 3 blanks, 1
// before and 2 after, and in 3 the single blank goes after.
TEST(TextHelpers, PadCentre) {
    const std::vector<PadCase> cases = {
        {"odd room: extra blank right", "ab", 5, " ab  "},
        {"even room", "ab", 6, "  ab  "},
        {"one spare blank goes right", "ab", 3, "ab "},
        {"longer than width is cut", "abcdef", 4, "abcd"},
        {"dash of zero style", " -", 4, "  - "},
        {"zero width", "ab", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadCentre(c.text, c.width), c.expected) << c.name;
    }
}

// Bytes up to the blank (0 to 32) are dropped from both ends only; the double blank inside the
// text stays.
TEST(TextHelpers, TrimTextDropsControlCharactersAndBlanks) {
    EXPECT_EQ(TrimText(" \t\r\n text  inside \x01\r\n"), "text  inside");
    EXPECT_EQ(TrimText("\x1F\x20"), "");
    EXPECT_EQ(TrimText("\xA0x\xA0"), "\xA0x\xA0") << "the no-break space (160) is not trimmed";
}

TEST(TextHelpers, RepeatText) {
    EXPECT_EQ(RepeatText("ab", 3), "ababab");
    EXPECT_EQ(RepeatText("ab", 0), "");
    EXPECT_EQ(RepeatText("ab", -1), "");
}

TEST(TextHelpers, UpperCyrTurnsOnlyLatinAndCyrillicSmallLetters) {
    EXPECT_EQ(UpperCyr(cp1251("абвгдежзийклмнопрстуфхцчшщъыьэюя")),
              cp1251("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    EXPECT_EQ(UpperCyr("abcxyz ABC 019 .,;-_[]{}"), "ABCXYZ ABC 019 .,;-_[]{}");
    EXPECT_EQ(UpperCyr(cp1251("ёЁ")), cp1251("ёЁ")) << "ё (184) stays small";
    std::string others;
    // Collects every byte outside a-z and 224-255, the two ranges the expectations above turn
    // upper; UpperCyr must hand all of them back unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        if (!((byte >= 'a' && byte <= 'z') || byte >= 224)) {
            others += static_cast<char>(byte);
        }
    }
    EXPECT_EQ(UpperCyr(others), others);
}

TEST(TextHelpers, FieldOf) {
    struct Case {
        const char* text;
        int number;
        char separator;
        const char* expected;
    };
    // Fields count from 1: number 0, or one past the last field, gives an empty string, as does an
    // empty field between or after separators, and blanks inside a field are kept.
    const std::vector<Case> cases = {
        {"ID,C,23,0", 1, ',', "ID"},
        {"ID,C,23,0", 2, ',', "C"},
        {"ID,C,23,0", 3, ',', "23"},
        {"ID,C,23,0", 4, ',', "0"},
        {"ID,C,23,0", 5, ',', ""},
        {"ID,C,23,0", 0, ',', ""},
        {"", 1, ',', ""},
        {"", 2, ',', ""},
        {"a;b;", 2, ';', "b"},
        {"a;b;", 3, ';', ""},
        {" a ;;c", 1, ';', " a "},
        {" a ;;c", 2, ';', ""},
        {" a ;;c", 3, ';', "c"},
        {"01.01.00.001", 4, '.', "001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldOf(c.text, c.number, c.separator), c.expected)
            << '"' << c.text << "\" field " << c.number;
    }
}

}  // namespace
}  // namespace toolkit
