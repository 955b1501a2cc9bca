#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A single-byte code page's texts as UTF-8 at the speed of a table look-up: each of the 256
// bytes stands for one to three UTF-8 bytes, kept as four bytes with their count so that a
// text converts without a branch per character. For listings of whole tables, where the
// conversion of every field otherwise dominates.
namespace storage::text {

class Utf8Bytes {
  public:
    // Windows-1251 texts; with `dosCodePage`, DOS Cyrillic (866) texts, whose characters
    // become what cp866ToCp1251 and cp1251ToUtf8 make of them.
    static const Utf8Bytes& forCodePage(bool dosCodePage);

    // The most bytes one source byte becomes; a destination needs this many per source byte
    // plus one spare (each character is stored as four bytes and the count moves on).
    static constexpr std::size_t kMaxPerByte = 3;
    static constexpr std::size_t spaceFor(std::size_t length) { return length * kMaxPerByte + 1; }

    // Writes `text` as UTF-8 at `out`, which has spaceFor(text.size()) bytes, and returns
    // the end of what it wrote.
    // Runs of eight bytes below 0x80 (figures, Latin letters, blanks) are copied as they
    // are where the code page keeps them unchanged, as both Cyrillic code pages do.
    char* write(std::string_view text, char* out) const {
        const char* in = text.data();
        const char* end = in + text.size();
        if (asciiUnchanged_) {
            while (end - in >= 8) {
                std::uint64_t word;
                std::memcpy(&word, in, 8);
                if ((word & 0x8080808080808080u) != 0) {
                    break;
                }
                std::memcpy(out, in, 8);
                in += 8;
                out += 8;
            }
        }
        for (; in != end; ++in) {
            const Entry& entry = entries_[static_cast<unsigned char>(*in)];
            std::memcpy(out, entry.bytes.data(), 4);
            out += entry.length;
        }
        return out;
    }

  private:
    struct Entry {
        std::array<char, 4> bytes{};
        std::uint8_t length = 0;
    };
    explicit Utf8Bytes(bool dosCodePage);

    std::array<Entry, 256> entries_{};
    bool asciiUnchanged_ = true;
};

}  // namespace storage::text
