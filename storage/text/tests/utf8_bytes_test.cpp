#include "storage/text/utf8_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/text/code_page.h"

namespace storage::text {
namespace {

std::string written(const Utf8Bytes& table, const std::string& text) {
    std::string out(Utf8Bytes::spaceFor(text.size()), '\xFF');
    char* end = table.write(text, out.data());
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// The table gives what the text conversions give, byte by byte and for whole texts, in
// both code pages: every byte alone, all bytes in a row (three-byte characters such as the
// numero sign next to two- and one-byte ones), texts of every length where words of Latin
// and of Cyrillic letters alternate, and the empty text.
TEST(Utf8Bytes, AgreesWithTheTextConversions) {
    std::string all;
    for (unsigned value = 0; value < 256; ++value) {
        all += static_cast<char>(value);
    }
    std::vector<std::string> texts = {"", all, "Река Волга \xB9 12 \x96 \xAB\xBB"};
    for (unsigned value = 0; value < 256; ++value) {
        texts.emplace_back(1, static_cast<char>(value));
    }
    // Every length of a text whose eight-byte words are Latin only and Cyrillic in turn,
    // so that each kind of word follows the other and each length of tail comes last.
    const std::string mixed =
        "00000012\xC2\xEE\xE4\xED\xFB\xE9 \xEE"
        "0000000000000034 \xE1\xFA"
        "abc";
    for (std::size_t length = 0; length <= mixed.size(); ++length) {
        texts.push_back(mixed.substr(0, length));
    }
    for (const bool dos : {false, true}) {
        const Utf8Bytes& table = Utf8Bytes::forCodePage(dos);
        for (const std::string& text : texts) {
            const std::string expected = cp1251ToUtf8(dos ? cp866ToCp1251(text) : text);
            EXPECT_EQ(written(table, text), expected)
                << (dos ? "866, " : "1251, ") << text.size() << " bytes, first "
                << (text.empty() ? -1 : static_cast<unsigned char>(text[0]));
        }
    }
}

}  // namespace
}  // namespace storage::text
