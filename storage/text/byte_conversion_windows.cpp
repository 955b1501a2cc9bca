/*
 * Builds the same byte table through Windows. Each byte goes to UTF-16 with the source code page,
 * then back to bytes with the target one. A byte that fails either step keeps an empty string.
 */
#include "storage/text/byte_conversion.h"

#include <windows.h>

namespace storage::text {

namespace {

UINT windowsCodePage(CodePage page) {
    switch (page) {
        case CodePage::Dos866:
            return 866;
        case CodePage::Windows1251:
            return 1251;
        case CodePage::Utf8:
            break;
    }
    return CP_UTF8;
}

}  // namespace

std::array<std::string, 256> convertEachByte(CodePage from, CodePage to) {
    std::array<std::string, 256> result;
    for (unsigned value = 0; value < 256; ++value) {
        const char in = static_cast<char>(value);
        wchar_t wide[2] = {};
        // MB_ERR_INVALID_CHARS makes a byte the page does not define fail here instead of turning
        // into a default character.
        const int wideLength =
            ::MultiByteToWideChar(windowsCodePage(from), MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
        // Code page 1251 leaves byte 0x98 unused; Windows passes it through as U+0098, a
        // control character, where the character set's definition has nothing.
        if (wideLength != 1 || (wide[0] >= 0x80 && wide[0] < 0xA0)) {
            continue;
        }
        char out[8] = {};
        BOOL usedDefault = FALSE;
        const bool toUtf8 = to == CodePage::Utf8;
        // For UTF-8, Windows requires the flags to be 0 and the default-character pointer null.
        // For the other pages, WC_NO_BEST_FIT_CHARS and usedDefault turn away approximate
        // substitutes.
        const int outLength =
            ::WideCharToMultiByte(windowsCodePage(to), toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, 1,
                                  out, sizeof out, nullptr, toUtf8 ? nullptr : &usedDefault);
        if (outLength > 0 && !usedDefault) {
            result[value].assign(out, static_cast<std::size_t>(outLength));
        }
    }
    return result;
}

}  // namespace storage::text
