/*
 * Builds each Utf8Bytes table once from the text conversions, so the fast writer gives exactly
 * what cp1251ToUtf8 gives, after cp866ToCp1251 for the DOS page.
 */
#include "storage/text/utf8_bytes.h"

#include <cstring>
#include <string>

#include "storage/text/code_page.h"

namespace storage::text {

Utf8Bytes::Utf8Bytes(bool dosCodePage) {
    for (unsigned value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string utf8 = cp1251ToUtf8(dosCodePage ? cp866ToCp1251(byte) : byte);
        const std::size_t length = utf8.size() < kMaxPerByte ? utf8.size() : kMaxPerByte;
        std::array<unsigned char, 4> bytes{};
        utf8.copy(reinterpret_cast<char*>(bytes.data()), length);
        bytes[3] = static_cast<unsigned char>(length);
        // On the little-endian layout put requires, the fourth byte becomes the top byte of the
        // word, where put reads the count with entry >> 24.
        std::memcpy(&entries_[value], bytes.data(), 4);  // the count lands in the high byte
        // Any ASCII byte that converts to something else turns off the eight-byte copy in write.
        if (value < 0x80 && utf8 != byte) {
            asciiUnchanged_ = false;
        }
    }
}

const Utf8Bytes& Utf8Bytes::forCodePage(bool dosCodePage) {
    static const Utf8Bytes windows(false);
    static const Utf8Bytes dos(true);
    return dosCodePage ? dos : windows;
}

}  // namespace storage::text
