#include "storage/text/utf8_bytes.h"

#include <string>

#include "storage/text/code_page.h"

namespace storage::text {

Utf8Bytes::Utf8Bytes(bool dosCodePage) {
    for (unsigned value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string utf8 = cp1251ToUtf8(dosCodePage ? cp866ToCp1251(byte) : byte);
        Entry& entry = entries_[value];
        utf8.copy(entry.bytes.data(), kMaxPerByte);
        entry.length =
            static_cast<std::uint8_t>(utf8.size() < kMaxPerByte ? utf8.size() : kMaxPerByte);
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
