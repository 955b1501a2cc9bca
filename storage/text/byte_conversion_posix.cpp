/*
 * Builds the byte table with iconv. One converter is opened for the pair, and each byte value is
 * fed to it alone. Only the output of a complete, error-free conversion is kept.
 */
#include "storage/text/byte_conversion.h"

#include <iconv.h>

#include <stdexcept>

namespace storage::text {

namespace {

const char* iconvName(CodePage page) {
    switch (page) {
        case CodePage::Dos866:
            return "CP866";
        case CodePage::Windows1251:
            return "CP1251";
        case CodePage::Utf8:
            break;
    }
    // Utf8 breaks out of the switch to reach this return.
    return "UTF-8";
}

}  // namespace

std::array<std::string, 256> convertEachByte(CodePage from, CodePage to) {
    const iconv_t handle = iconv_open(iconvName(to), iconvName(from));
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert from ") + iconvName(from) +
                                 " to " + iconvName(to));
    }
    std::array<std::string, 256> result;
    for (unsigned value = 0; value < 256; ++value) {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
        char in = static_cast<char>(value);
        char out[8] = {};
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        // A byte that iconv rejects or leaves unconsumed keeps its empty string, meaning no
        // equivalent.
        if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0) {
            // sizeof out - outLeft is the count written, e.g. a two-byte UTF-8 result leaves 6 of
            // 8 free, giving 2.
            result[value].assign(out, sizeof out - outLeft);
        }
    }
    iconv_close(handle);
    return result;
}

}  // namespace storage::text
