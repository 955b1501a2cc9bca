#include "storage/text/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storage::text {
namespace {

std::string byte(unsigned value) {
    return std::string(1, static_cast<char>(value));
}

std::string allBytes() {
    std::string bytes;
    for (unsigned value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

struct BytePair {
    const char* name;
    unsigned dos;      // code page 866
    unsigned windows;  // code page 1251
};

TEST(CodePage, DosAndWindowsLettersMeet) {
    const std::vector<BytePair> cases = {
        {"A", 0x41, 0x41},           {"capital A", 0x80, 0xC0},      {"capital YA", 0x9F, 0xDF},
        {"small a", 0xA0, 0xE0},     {"small p", 0xAF, 0xEF},        {"small er", 0xE0, 0xF0},
        {"small ya", 0xEF, 0xFF},    {"capital YO", 0xF0, 0xA8},     {"small yo", 0xF1, 0xB8},
        {"numero sign", 0xFC, 0xB9}, {"no-break space", 0xFF, 0xA0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp866ToCp1251(byte(c.dos)), byte(c.windows)) << c.name;
        EXPECT_EQ(cp1251ToCp866(byte(c.windows)), byte(c.dos)) << c.name;
    }
}

TEST(CodePage, CharactersWithoutEquivalentBecomeQuestionMarks) {
    EXPECT_EQ(cp866ToCp1251("\xB3\xC4\xDB"), "???") << "box drawing has no 1251 form";
    EXPECT_EQ(cp1251ToCp866("\x80\x88\x98"), "???") << "Ђ, € and the unused byte have no 866 form";
}

// Every byte of one page that has an equivalent in the other comes back unchanged, and no two
// bytes share an equivalent.
TEST(CodePage, AllBytesRoundTripBetweenDosAndWindows) {
    int dosWithEquivalent = 0;
    int windowsWithEquivalent = 0;
    for (unsigned value = 0; value < 256; ++value) {
        const std::string windows = cp866ToCp1251(byte(value));
        ASSERT_EQ(windows.size(), 1u) << value;
        if (windows != "?" || value == '?') {
            ++dosWithEquivalent;
            EXPECT_EQ(cp1251ToCp866(windows), byte(value)) << "866 byte " << value;
        }
        const std::string dos = cp1251ToCp866(byte(value));
        ASSERT_EQ(dos.size(), 1u) << value;
        if (dos != "?" || value == '?') {
            ++windowsWithEquivalent;
            EXPECT_EQ(cp866ToCp1251(dos), byte(value)) << "1251 byte " << value;
        }
    }
    // ASCII, 66 letters А-я Ё ё, Є є Ї ї Ў ў, °, ·, №, ¤ and the no-break space
    EXPECT_EQ(dosWithEquivalent, 128 + 66 + 6 + 5);
    EXPECT_EQ(windowsWithEquivalent, dosWithEquivalent);
}

TEST(CodePage, InPlaceFormsMatchCopyingForms) {
    const std::string bytes = allBytes();
    std::string buffer = bytes;
    cp866ToCp1251InPlace(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, cp866ToCp1251(bytes));
    buffer = bytes;
    cp1251ToCp866InPlace(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, cp1251ToCp866(bytes));
}

TEST(CodePage, WindowsBytesRoundTripThroughUtf8) {
    for (unsigned value = 0; value < 256; ++value) {
        const std::string utf8 = cp1251ToUtf8(byte(value));
        if (value == 0x98) {
            EXPECT_EQ(utf8, "?") << "0x98 is not used by code page 1251";
            continue;
        }
        EXPECT_EQ(utf8ToCp1251(utf8), byte(value)) << "1251 byte " << value;
    }
    EXPECT_EQ(cp1251ToUtf8("\xC8\xCD\xCD \xB9\x88"), "ИНН №€");
    EXPECT_EQ(utf8ToCp1251("Ёлка ёж"), "\xA8\xEB\xEA\xE0 \xB8\xE6");
}

TEST(CodePage, SingleCharactersAndTheirCodePoints) {
    EXPECT_EQ(cp1251ToCodePoint('\xC0'), U'А');
    EXPECT_EQ(cp1251ToCodePoint('\xB9'), U'№');
    EXPECT_EQ(cp1251ToCodePoint('A'), U'A');
    EXPECT_EQ(codePointToCp1251(U'ё'), '\xB8');
    EXPECT_EQ(codePointToCp1251(U'€'), '\x88');
    EXPECT_EQ(codePointToCp1251(U'漢'), std::nullopt);
}

TEST(CodePage, BadUtf8BecomesQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string windows;
    };
    const std::vector<Case> cases = {
        {"lone continuation byte", "a\x80z", "a?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "?"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"invalid lead byte", "\xFF", "?"},
        {"truncated at end", "x\xE2\x82", "x?"},
        {"truncated before ASCII", "\xD0z", "?z"},
        {"outside code page 1251", "漢\xF0\x9F\x98\x80", "??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp1251(c.utf8), c.windows) << c.name;
    }
}

// No pair of bytes makes the decoder fail or grow its output.
TEST(CodePage, EveryBytePairDecodes) {
    std::string pair(2, '\0');
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            pair[0] = static_cast<char>(first);
            pair[1] = static_cast<char>(second);
            const std::string windows = utf8ToCp1251(pair);
            ASSERT_GE(windows.size(), 1u) << first << " " << second;
            ASSERT_LE(windows.size(), 2u) << first << " " << second;
        }
    }
}

}  // namespace
}  // namespace storage::text
