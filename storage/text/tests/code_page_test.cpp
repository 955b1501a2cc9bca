#include "storage/text/code_page.h"

#include <gtest/gtest.h>
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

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
    EXPECT_EQ(cp1251ToCp866("\x80\x99\x98"), "???")
        << "Ђ, ™ and the unused byte have neither a 866 form nor a stand-in";
}

// Every Windows character of the upper half that DOS Cyrillic lacks, with the DOS byte it is
// stored as: a close character, or "?" where there is none.
TEST(CodePage, WindowsCharactersDosLacksAreStoredAsStandIns) {
    const std::vector<BytePair> cases = {
        {"Ђ", 0x3F, 0x80},       {"Ѓ to Г", 0x83, 0x81},
        {"‚ to '", 0x27, 0x82},  {"ѓ to г", 0xA3, 0x83},
        {"„ to \"", 0x22, 0x84}, {"… to .", 0x2E, 0x85},
        {"† to +", 0x2B, 0x86},  {"‡ to +", 0x2B, 0x87},
        {"€ to E", 0x45, 0x88},  {"‰ to %", 0x25, 0x89},
        {"Љ to Л", 0x8B, 0x8A},  {"‹ to '", 0x27, 0x8B},
        {"Њ to Н", 0x8D, 0x8C},  {"Ќ to К", 0x8A, 0x8D},
        {"Ћ", 0x3F, 0x8E},       {"Џ", 0x3F, 0x8F},
        {"ђ", 0x3F, 0x90},       {"‘ to '", 0x27, 0x91},
        {"’ to '", 0x27, 0x92},  {"“ to \"", 0x22, 0x93},
        {"” to \"", 0x22, 0x94}, {"• to *", 0x2A, 0x95},
        {"– to -", 0x2D, 0x96},  {"— to -", 0x2D, 0x97},
        {"unused", 0x3F, 0x98},  {"™", 0x3F, 0x99},
        {"љ to л", 0xAB, 0x9A},  {"› to '", 0x27, 0x9B},
        {"њ to н", 0xAD, 0x9C},  {"ќ to к", 0xAA, 0x9D},
        {"ћ", 0x3F, 0x9E},       {"џ", 0x3F, 0x9F},
        {"Ј to J", 0x4A, 0xA3},  {"Ґ to Г", 0x83, 0xA5},
        {"¦ to |", 0x7C, 0xA6},  {"§", 0x3F, 0xA7},
        {"© to C", 0x43, 0xA9},  {"« to \"", 0x22, 0xAB},
        {"¬ to -", 0x2D, 0xAC},  {"soft hyphen to -", 0x2D, 0xAD},
        {"® to R", 0x52, 0xAE},  {"±", 0x3F, 0xB1},
        {"І to I", 0x49, 0xB2},  {"і to i", 0x69, 0xB3},
        {"ґ to г", 0xA3, 0xB4},  {"µ to u", 0x75, 0xB5},
        {"¶", 0x3F, 0xB6},       {"» to \"", 0x22, 0xBB},
        {"ј to j", 0x6A, 0xBC},  {"Ѕ to S", 0x53, 0xBD},
        {"ѕ to s", 0x73, 0xBE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1251ToCp866(byte(c.windows)), byte(c.dos)) << c.name;
    }
    // DOS Cyrillic's own characters of the upper half stay exact.
    const std::vector<BytePair> exact = {
        {"no-break space", 0xFF, 0xA0},
        {"Ў", 0xF6, 0xA1},
        {"ў", 0xF7, 0xA2},
        {"¤", 0xFD, 0xA4},
        {"Ё", 0xF0, 0xA8},
        {"Є", 0xF2, 0xAA},
        {"Ї", 0xF4, 0xAF},
        {"°", 0xF8, 0xB0},
        {"·", 0xFA, 0xB7},
        {"ё", 0xF1, 0xB8},
        {"№", 0xFC, 0xB9},
        {"є", 0xF3, 0xBA},
        {"ї", 0xF5, 0xBF},
    };
    for (const auto& c : exact) {
        EXPECT_EQ(cp1251ToCp866(byte(c.windows)), byte(c.dos)) << c.name;
        EXPECT_EQ(cp866ToCp1251(byte(c.dos)), byte(c.windows)) << c.name;
    }
}

TEST(CodePage, CompanyNameKeepsItsQuotesAndDashes) {
    // ООО «Ёлка» – № 5 „Тест“ … with a no-break space before the dash
    const std::string windows =
        "\xCE\xCE\xCE \xAB\xA8\xEB\xEA\xE0\xBB\xA0\x96 \xB9 5 \x84\xD2\xE5\xF1\xF2\x93 \x85";
    const std::string dos = cp1251ToCp866(windows);
    EXPECT_EQ(dos, "\x8E\x8E\x8E \"\xF0\xAB\xAA\xA0\"\xFF- \xFC 5 \"\x92\xA5\xE1\xE2\" .");
    EXPECT_EQ(cp1251ToUtf8(cp866ToCp1251(dos)), "ООО \"Ёлка\"\u00A0- № 5 \"Тест\" .")
        << "read back as the stand-ins; the other direction is unchanged";
}

#if __has_include(<iconv.h>)
// What iconv converts keeps the DOS byte iconv gives it: only characters that used to become
// "?" have changed, so no stored text or index key differs from the same text converted anew.
TEST(CodePage, StandInsReplaceOnlyQuestionMarks) {
    const iconv_t converter = iconv_open("CP866", "CP1251");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (unsigned value = 0; value < 256; ++value) {
        char in = static_cast<char>(value);
        char out[4] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const bool converted =
            iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
            sizeof out - outLeft == 1;
        if (converted) {
            EXPECT_EQ(cp1251ToCp866(byte(value)), std::string(1, out[0])) << "1251 byte " << value;
        }
    }
    iconv_close(converter);
}
#endif

// Every byte of one page that has an equivalent in the other comes back unchanged, and no two
// bytes share an equivalent. A Windows byte stored as a stand-in comes back as the stand-in.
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
        const std::string back = cp866ToCp1251(dos);
        if (back == byte(value)) {
            ++windowsWithEquivalent;
        } else {
            EXPECT_EQ(cp1251ToCp866(back), dos) << "1251 byte " << value << ": a stand-in is exact";
        }
    }
    // ASCII, 66 letters А-я Ё ё, Є є Ї ї Ў ў, °, ·, №, ¤ and the no-break space
    EXPECT_EQ(dosWithEquivalent, 128 + 66 + 6 + 5);
    EXPECT_EQ(windowsWithEquivalent, dosWithEquivalent);
}

TEST(CodePage, InPlaceFormsMatchByteByByteConversion) {
    // Every byte, then ASCII runs of every length up to 19 between non-ASCII bytes, taken
    // from every starting offset: the in-place forms skip whole ASCII words.
    std::string text = allBytes();
    for (int run = 0; run < 20; ++run) {
        text += std::string(static_cast<std::size_t>(run), static_cast<char>('A' + run));
        text += static_cast<char>(0x80 + run * 5);
    }
    const auto byteByByte = [](std::string_view from, auto convert) {
        std::string result;
        for (const char c : from) {
            result += convert(std::string(1, c));
        }
        return result;
    };
    for (std::size_t offset = 0; offset < 8; ++offset) {
        const std::string from = text.substr(offset);
        std::string buffer = from;
        cp866ToCp1251InPlace(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, byteByByte(from, [](const std::string& c) { return cp866ToCp1251(c); }))
            << offset;
        buffer = from;
        cp1251ToCp866InPlace(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, byteByByte(from, [](const std::string& c) { return cp1251ToCp866(c); }))
            << offset;
    }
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

// Characters code page 1251 lacks that Qt, FreeXL and ODBC hand over (a company name typed
// with a word processor's hyphens, a minus sign, an apostrophe, a narrow space in a number)
// keep a close character instead of "?".
TEST(CodePage, CharactersWindowsLacksBecomeStandIns) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string windows;
    };
    const std::vector<Case> cases = {
        {"non-breaking hyphen", "Ханты\u2011Мансийск", utf8ToCp1251("Ханты-Мансийск")},
        {"hyphen", "a\u2010b", "a-b"},
        {"minus sign", "\u22125", "-5"},
        {"modifier apostrophe", "Д\u02BCАртаньян", utf8ToCp1251("Д'Артаньян")},
        {"prime", "5\u2032", "5'"},
        {"narrow no-break space", "1\u202F000",
         "1\xA0"
         "000"},
        {"figure space", "1\u2007000",
         "1\xA0"
         "000"},
        {"thin space", "a\u2009b", "a b"},
        {"figure dash", "1\u20122",
         "1\x96"
         "2"},
        {"horizontal bar", "\u2015", "\x97"},
        {"fullwidth hyphen-minus", "\uFF0D", "-"},
        {"no stand-in", "\u2603", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp1251(c.utf8), c.windows) << c.name;
    }
    EXPECT_EQ(codePointToCp1251OrStandIn(U'\u2212'), '-');
    EXPECT_EQ(codePointToCp1251OrStandIn(U'\u0416'), '\xC6') << "Ж is itself";
    EXPECT_EQ(codePointToCp1251(U'\u2212'), std::nullopt) << "the exact lookup stays exact";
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
