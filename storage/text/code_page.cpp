#include "storage/text/code_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "storage/text/byte_conversion.h"
#include "storage/text/dos_stand_ins.h"
#include "storage/text/windows_stand_ins.h"

namespace storage::text {

namespace {

constexpr char kNoEquivalent = '?';

using ByteTable = std::array<char, 256>;

ByteTable buildByteTable(CodePage from, CodePage to) {
    const std::array<std::string, 256> converted = convertEachByte(from, to);
    ByteTable table{};
    for (unsigned value = 0; value < 256; ++value) {
        table[value] = converted[value].size() == 1 ? converted[value][0] : kNoEquivalent;
    }
    return table;
}

const ByteTable& dosToWindows() {
    static const ByteTable table = buildByteTable(CodePage::Dos866, CodePage::Windows1251);
    return table;
}

// Code page 1251 against Unicode: the UTF-8 form of every byte and the byte of every
// code point that has one.
struct Utf8Tables {
    std::array<std::string, 256> utf8;
    std::array<char32_t, 256> codePoints;
    std::unordered_map<char32_t, char> byCodePoint;
};

char32_t decodeValidUtf8(const std::string& bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        return lead;
    }
    char32_t value = lead & (0x7F >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return value;
}

Utf8Tables buildUtf8Tables() {
    std::array<std::string, 256> utf8 = convertEachByte(CodePage::Windows1251, CodePage::Utf8);
    Utf8Tables tables;
    for (unsigned value = 0; value < 256; ++value) {
        std::string& converted = utf8[value];
        if (converted.empty()) {
            tables.utf8[value] = std::string(1, kNoEquivalent);
            tables.codePoints[value] = static_cast<char32_t>(kNoEquivalent);
            continue;
        }
        tables.codePoints[value] = decodeValidUtf8(converted);
        tables.byCodePoint.emplace(tables.codePoints[value], static_cast<char>(value));
        tables.utf8[value] = std::move(converted);
    }
    return tables;
}

const Utf8Tables& utf8Tables() {
    static const Utf8Tables tables = buildUtf8Tables();
    return tables;
}

// The system's table, and where it has no equivalent the DOS byte of the character's stand-in
// (dos_stand_ins.h). Only characters that the system cannot convert get a stand-in, so every text
// it converts keeps its DOS bytes, and so do the keys built from it.
ByteTable buildWindowsToDos() {
    ByteTable table = buildByteTable(CodePage::Windows1251, CodePage::Dos866);
    const ByteTable exact = table;
    for (unsigned value = 0; value < 256; ++value) {
        if (exact[value] != kNoEquivalent || value == static_cast<unsigned char>(kNoEquivalent)) {
            continue;
        }
        const std::optional<char32_t> standIn =
            dosStandIn(cp1251ToCodePoint(static_cast<char>(value)));
        if (!standIn) {
            continue;
        }
        if (const std::optional<char> windows = codePointToCp1251(*standIn)) {
            table[value] = exact[static_cast<unsigned char>(*windows)];
        }
    }
    return table;
}

const ByteTable& windowsToDos() {
    static const ByteTable table = buildWindowsToDos();
    return table;
}

// Both code pages keep ASCII (bytes below 128) as it is: words of eight such bytes are
// left alone, the rest goes through the table.
void mapInPlace(const ByteTable& table, char* data, std::size_t length) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < length) {
        if (length - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if ((word & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t stop = std::min(length, i + 8);
        for (; i < stop; ++i) {
            data[i] = table[static_cast<unsigned char>(data[i])];
        }
    }
}

std::string mapCopy(const ByteTable& table, std::string_view text) {
    std::string result(text);
    mapInPlace(table, result.data(), result.size());
    return result;
}

// Reads one UTF-8 character at `pos` and moves `pos` past it. Returns nothing for an
// invalid sequence (overlong form, surrogate, beyond U+10FFFF, truncated); `pos` then
// moves past the lead byte and the continuation bytes that belonged to it.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    // continuation bytes, payload bits of the lead byte, smallest value of that length
    std::size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < extra; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string cp866ToCp1251(std::string_view text) {
    return mapCopy(dosToWindows(), text);
}

std::string cp1251ToCp866(std::string_view text) {
    return mapCopy(windowsToDos(), text);
}

void cp866ToCp1251InPlace(char* data, std::size_t length) {
    mapInPlace(dosToWindows(), data, length);
}

void cp1251ToCp866InPlace(char* data, std::size_t length) {
    mapInPlace(windowsToDos(), data, length);
}

std::string cp1251ToUtf8(std::string_view text) {
    const auto& tables = utf8Tables();
    std::string result;
    result.reserve(text.size() * 2);
    for (const char byte : text) {
        result += tables.utf8[static_cast<unsigned char>(byte)];
    }
    return result;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> codePoint = nextUtf8(text, pos);
        if (!codePoint) {
            result += kNoEquivalent;
            continue;
        }
        result += codePointToCp1251OrStandIn(*codePoint);
    }
    return result;
}

char32_t cp1251ToCodePoint(char c) {
    return utf8Tables().codePoints[static_cast<unsigned char>(c)];
}

std::optional<char> codePointToCp1251(char32_t codePoint) {
    const auto& tables = utf8Tables();
    const auto found = tables.byCodePoint.find(codePoint);
    if (found == tables.byCodePoint.end()) {
        return std::nullopt;
    }
    return found->second;
}

char codePointToCp1251OrStandIn(char32_t codePoint) {
    if (const std::optional<char> exact = codePointToCp1251(codePoint)) {
        return *exact;
    }
    if (const std::optional<char32_t> standIn = windowsStandIn(codePoint)) {
        return codePointToCp1251(*standIn).value_or(kNoEquivalent);
    }
    return kNoEquivalent;
}

}  // namespace storage::text
