#include "storage/text/letter_case.h"

#include <array>
#include <cstddef>

#include "storage/text/code_page.h"

namespace storage::text {

namespace {

// The small letter of a capital of code page 1251, by Unicode code point.
char32_t lowerCodePoint(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0x0410 && c <= 0x042F)) {
        return c + 0x20;  // Latin A-Z, Cyrillic А-Я
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 0x50;  // Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ
    }
    if (c == 0x0490) {
        return 0x0491;  // Ґ
    }
    return c;
}

// Built once from the code page's Unicode table, so no letter pair is typed by hand.
std::array<char, 256> buildLowerTable() {
    std::array<char, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        table[value] = codePointToCp1251(lowerCodePoint(cp1251ToCodePoint(byte))).value_or(byte);
    }
    return table;
}

}  // namespace

char lowerCaseLetter(char c) {
    static const std::array<char, 256> table = buildLowerTable();
    return table[static_cast<unsigned char>(c)];
}

std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = lowerCaseLetter(c);
    }
    return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerCaseLetter(a[i]) != lowerCaseLetter(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace storage::text
