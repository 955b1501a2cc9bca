/*
 * Converts text between UTF-16 and code page 1251 one code unit at a time. Each unit, or each
 * valid surrogate pair, becomes one byte, and each byte becomes one unit back, so a result never
 * holds more bytes than the input held units. Characters with no byte of their own go through the
 * storage mapping or become "?".
 */
#include "toolkit/core/utf16_text.h"

#include "storage/text/code_page.h"

namespace toolkit {
namespace {

constexpr char kNoEquivalent = '?';

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string utf16ToCp1251(std::u16string_view text) {
    std::string result;
    // One byte per unit is the most the loop can write, so this single reserve covers the whole
    // result.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A valid pair is two units but only one character, so it writes one "?" and skips the low
        // half; 0xD800 0xDC00 gives a single byte.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // A character beyond the first 65,536: code page 1251 has none of them.
            result += kNoEquivalent;
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // A lone high or low half has no character to map, so it writes "?" without a lookup.
            result += kNoEquivalent;
        } else {
            result += storage::text::codePointToCp1251OrStandIn(unit);
        }
    }
    return result;
}

std::u16string cp1251ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (const char byte : text) {
        // Every character of code page 1251 lies among the first 65,536.
        result += static_cast<char16_t>(storage::text::cp1251ToCodePoint(byte));
    }
    return result;
}

}  // namespace toolkit
