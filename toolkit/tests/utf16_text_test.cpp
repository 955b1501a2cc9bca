#include "toolkit/core/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/core/cp1251.h"

namespace toolkit {
namespace {

TEST(Utf16Text, EveryWindows1251CharacterGoesThereAndBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != 0x98) {  // the one byte the code page leaves unused
            all += static_cast<char>(byte);
        }
    }
    EXPECT_EQ(utf16ToCp1251(cp1251ToUtf16(all)), all);
    EXPECT_EQ(cp1251ToUtf16(cp1251("Водоём №5 «Ёж»")), u"Водоём №5 «Ёж»");
}

TEST(Utf16Text, CharactersWithoutEquivalentBecomeQuestionMarks) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"中文", "??"},
        {u"a\U0001F600b", "a?b"},  // a pair of surrogates is one character
        {std::u16string{u'x', char16_t(0xD800), u'y'}, "x?y"},  // a high one alone
        {std::u16string{char16_t(0xDC00), u'z'}, "?z"},         // a low one alone
        {std::u16string{u'q', char16_t(0xD83D)}, "q?"},         // a high one at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ToCp1251(c.in), c.out);
    }
    EXPECT_EQ(utf16ToCp1251(u"Ошибка: Ж"), cp1251("Ошибка: Ж"));
}

// What a database driver hands over with a word processor's characters keeps close ones.
TEST(Utf16Text, CharactersWithAStandInKeepIt) {
    EXPECT_EQ(utf16ToCp1251(u"ООО \u00ABРечной\u2011порт\u00BB \u2212 1\u202F000 Д\u02BCА"),
              cp1251("ООО «Речной-порт» - 1") + "\xA0" + cp1251("000 Д'А"));
}

}  // namespace
}  // namespace toolkit
