#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A single-byte code page's texts as UTF-8 at the speed of a table look-up: each of the 256
// bytes stands for one to three UTF-8 bytes, kept in one 32-bit word with their count so
// that a text converts without a branch per character. For listings of whole tables, where the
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
    // the end of what it wrote. Eight bytes at a time: a word of bytes below 0x80 (figures,
    // Latin letters, blanks) is copied as it is where the code page keeps them unchanged,
    // as both Cyrillic code pages do; any other word goes through the table byte by byte,
    // in a loop of fixed length.
    char* write(std::string_view text, char* out) const {
        const char* in = text.data();
        const char* end = in + text.size();
        for (; end - in >= 8; in += 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            if (asciiUnchanged_ && (word & 0x8080808080808080u) == 0) {
                std::memcpy(out, in, 8);
                out += 8;
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                out = put(in[i], out);
            }
        }
        for (; in != end; ++in) {
            out = put(*in, out);
        }
        return out;
    }

  private:
    // The UTF-8 bytes of `byte` at `out` (four bytes stored, the count moves on).
    char* put(char byte, char* out) const {
        static_assert(std::endian::native == std::endian::little);
        const std::uint32_t entry = entries_[static_cast<unsigned char>(byte)];
        std::memcpy(out, &entry, 4);
        return out + (entry >> 24);
    }

    explicit Utf8Bytes(bool dosCodePage);

    // Per byte: its UTF-8 bytes in the low three bytes (in memory order), their count in
    // the high byte.
    std::array<std::uint32_t, 256> entries_{};
    bool asciiUnchanged_ = true;
};

}  // namespace storage::text
