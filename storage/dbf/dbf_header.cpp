/*
 * Reads and checks the head of a dBase table and writes back the bytes the engine rewrites.
 * decodeDbfHeader must run first: it copies the 32 header bytes into a DbfTableLayout and checks
 * the version and both lengths. decodeDbfDescriptors and descriptorAreaLength then rely on the
 * version and headerLength it set: the descriptors are decoded into fields with computed offsets
 * in the record, and the terminator, the NUL padding and the record length are checked against
 * them. recordCountFromSize takes the record count from the file size, and currentDbfStamp with
 * stampDbfHeader fills the header before it is written. Every refusal throws a DbfError of kind
 * Corrupt carrying the file, the byte offset at fault and a detail.
 */
#include "storage/dbf/dbf_header.h"

#include <chrono>
#include <ctime>
#include <limits>

#include "storage/dbf/dbf_errors.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"
#include "storage/platform/local_time.h"

namespace storage {

namespace {

// Both error helpers throw a Corrupt DbfError and differ only in the message key: an invalid
// header, or a file too short to read.
[[noreturn]] void invalidHeader(const std::string& fileName, std::uint64_t offset,
                                std::string detail) {
    DbfErrorContext context;
    context.file = fileName;
    context.offset = offset;
    context.detail = std::move(detail);
    throw DbfError(DbfErrorKind::Corrupt, formatMessage(dbf::kInvalidHeader, {fileName}),
                   std::move(context));
}

[[noreturn]] void shortRead(const std::string& fileName, std::uint64_t offset, std::string detail) {
    DbfErrorContext context;
    context.file = fileName;
    context.offset = offset;
    context.detail = std::move(detail);
    throw DbfError(DbfErrorKind::Corrupt, formatMessage(dbf::kReadFailed, {fileName}),
                   std::move(context));
}

// For example, 33 bytes for version 0x03, and 32 + 1 + 263 = 296 for 0x30.
std::size_t fixedHeadLength(std::uint8_t version) {
    // header + terminator, plus the container path in the 0x30 variant
    return version == 0x30 ? kDbfHeaderSize + 1 + kDbfContainerPathSize : kDbfHeaderSize + 1;
}

}  // namespace

bool isAcceptedDbfVersion(std::uint8_t version) {
    switch (version) {
        case 0x03:
        case 0x04:
        case 0x30:
        case 0x83:
        case 0x8B:
        case 0xF5:
            return true;
        default:
            return false;
    }
}

// Versions 0x83, 0x8B and 0xF5 declare a memo file by their version alone, 0x30 by flag bit 1, and
// 0x03 and 0x04 never do.
bool hasMemoFile(std::uint8_t version, std::uint8_t flags) {
    if (version == 0x30) {
        return (flags & kDbfFlagMemo) != 0;
    }
    return version == 0x83 || version == 0x8B || version == 0xF5;
}

// Bytes past the first 32 are ignored here; the descriptors come separately to
// decodeDbfDescriptors.
DbfTableLayout decodeDbfHeader(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    if (bytes.size() < kDbfHeaderSize) {
        shortRead(fileName, 0, "the file is shorter than the 32-byte header");
    }
    DbfTableLayout layout;
    std::copy(bytes.begin(), bytes.begin() + kDbfHeaderSize, layout.header.begin());
    const std::uint8_t* h = layout.header.data();
    layout.version = h[0];
    layout.headerLength = getU16(h + 8);
    layout.recordLength = getU16(h + 10);
    // Any nonzero byte counts as enciphered, not only 1.
    layout.encrypted = h[15] != 0;
    layout.flags = h[28];
    if (!isAcceptedDbfVersion(layout.version)) {
        invalidHeader(fileName, 0, "unknown version byte " + std::to_string(layout.version));
    }
    // dBase 7 (version 0x04 too) describes fields in 48 bytes after a 68-byte header
    const std::uint32_t length = layout.headerLength;
    // For example, a header length of 165 gives 165 - 69 = 96, a multiple of 48, and 165 - 33 =
    // 132, not a multiple of 32, so the table is refused as dBase 7.
    if (layout.version == 0x04 && length >= 69 && (length - 69) % 48 == 0 &&
        (length - 33) % kDbfDescriptorSize != 0) {
        invalidHeader(fileName, 8,
                      "header length " + std::to_string(length) +
                          " fits the 48-byte field descriptors of dBase 7, which the engine "
                          "does not read (it reads descriptors of 32 bytes)");
    }
    // The smallest head holds one descriptor: 33 + 32 = 65 bytes for 0x03, 296 + 32 = 328 for
    // 0x30. This check also keeps descriptorAreaLength and room from going below zero later.
    if (layout.headerLength < fixedHeadLength(layout.version) + kDbfDescriptorSize) {
        invalidHeader(
            fileName, 8,
            "header length " + std::to_string(layout.headerLength) + " leaves no room for a field");
    }
    // One byte is the deletion flag, so a record needs at least one more for a field.
    if (layout.recordLength < 2) {
        invalidHeader(fileName, 10,
                      "record length " + std::to_string(layout.recordLength) + " is too small");
    }
    return layout;
}

std::size_t descriptorAreaLength(const DbfTableLayout& layout) {
    return layout.headerLength - kDbfHeaderSize;
}

bool isKnownDbfFieldType(char type, std::uint8_t version) {
    switch (type) {
        case 'C':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
        case 'M':
        case 'B':
        case 'G':
            return true;
        case 'I':
        case 'T':
        case 'Y':
        case '0':
            return version == 0x30;
        default:
            return false;
    }
}

std::string dbfByteText(std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
    if (byte >= 0x20 && byte < 0x7F) {
        text += " '";
        text += static_cast<char>(byte);
        text += "'";
    }
    return text;
}

// Expects the layout filled by decodeDbfHeader; clears and refills layout.fields, and leaves them
// partly filled when it throws.
void decodeDbfDescriptors(DbfTableLayout& layout, std::span<const std::uint8_t> area,
                          const std::string& fileName) {
    const std::size_t length = descriptorAreaLength(layout);
    if (area.size() < length) {
        shortRead(fileName, kDbfHeaderSize,
                  "header length " + std::to_string(layout.headerLength) +
                      " runs past the end of the file: the field descriptors are cut short");
    }
    // the room descriptors may take: the head less the terminator (and container path)
    const std::size_t room = layout.headerLength - fixedHeadLength(layout.version);
    layout.fields.clear();
    // Field offsets start at 1 because byte 0 of every record is the deletion flag.
    std::uint64_t offset = 1;
    std::size_t at = 0;
    // The loop ends at the terminator or when a whole descriptor no longer fits in room; in either
    // case `at` is the index where the terminator must stand.
    for (; at + kDbfDescriptorSize <= room; at += kDbfDescriptorSize) {
        const std::uint8_t* d = area.data() + at;
        if (d[0] == kDbfTerminator) {
            break;
        }
        DbfFieldDef field;
        std::size_t nameLength = 0;
        // The name ends at the first NUL within the 11 name bytes, and at most 10 characters are
        // kept: 11 non-NUL bytes give their first 10.
        while (nameLength < 11 && d[nameLength] != 0) {
            ++nameLength;
        }
        field.name.assign(reinterpret_cast<const char*>(d), std::min<std::size_t>(nameLength, 10));
        field.type = static_cast<char>(d[11]);
        if (!isKnownDbfFieldType(field.type, layout.version)) {
            invalidHeader(fileName, kDbfHeaderSize + at + 11,
                          "field " + field.name + " (field " +
                              std::to_string(layout.fields.size() + 1) + ") has the type letter " +
                              dbfByteText(d[11]) + ", which is not a field type the engine knows");
        }
        // C fields take a 16-bit width from both bytes: 0x2C at 16 and 0x01 at 17 give 44 + 256 =
        // 300.
        if (field.type == 'C') {
            field.width = d[16] + 256u * d[17];
            field.decimals = 0;
        } else {
            field.width = d[16];
            field.decimals = d[17];
        }
        field.offset = static_cast<std::uint32_t>(offset);
        offset += field.width;
        layout.fields.push_back(std::move(field));
    }
    // A terminator in the first descriptor slot leaves the list empty.
    if (layout.fields.empty()) {
        invalidHeader(fileName, kDbfHeaderSize, "the table declares no field");
    }
    const std::string fieldCount = std::to_string(layout.fields.size()) + " field descriptors";
    // For example, two fields in a 0x03 table: at = 64, so needed = 33 + 64 = 97 bytes.
    const std::size_t needed = fixedHeadLength(layout.version) + at;
    // This also catches a room that ran out before any terminator appeared.
    if (area[at] != kDbfTerminator) {
        // the header length ends inside a descriptor, or the descriptors are damaged
        invalidHeader(fileName, kDbfHeaderSize + at,
                      "header length " + std::to_string(layout.headerLength) +
                          " does not match the field descriptors: expected the terminator 0x0D "
                          "at offset " +
                          std::to_string(kDbfHeaderSize + at) + " after " + fieldCount +
                          ", found " + dbfByteText(area[at]));
    }
    // Bytes past the terminator (and the container path) up to the first record: NUL
    // padding of other dBase software is accepted, anything else is record data that the
    // header length skips.
    for (std::size_t pad = needed - kDbfHeaderSize; pad < length; ++pad) {
        // Scanning starts past the terminator and, for 0x30, past the 263-byte container path,
        // which is not inspected. With header length 100 and needed 97, area bytes 65 to 67 must
        // all be zero.
        if (area[pad] != 0) {
            invalidHeader(fileName, 8,
                          "header length " + std::to_string(layout.headerLength) +
                              " does not match the " + fieldCount + ", which need " +
                              std::to_string(needed) + ": byte " + dbfByteText(area[pad]) +
                              " at offset " + std::to_string(kDbfHeaderSize + pad) +
                              " past the terminator is record data, not padding");
        }
    }
    // offset ends as 1 plus the sum of widths: fields of width 10 and 8 need a record length of
    // 19.
    if (offset != layout.recordLength) {
        invalidHeader(fileName, 10,
                      "record length " + std::to_string(layout.recordLength) +
                          " does not match the " + fieldCount + ", whose widths need " +
                          std::to_string(offset));
    }
}

// For example, size 1000, header length 97 and record length 19 give 903 / 19 = 47; the 10 bytes
// left over, end mark included, are dropped. The count is capped at the largest int32 value.
std::uint32_t recordCountFromSize(std::uint64_t fileSize, const DbfTableLayout& layout) {
    if (fileSize <= layout.headerLength || layout.recordLength == 0) {
        return 0;
    }
    const std::uint64_t count = (fileSize - layout.headerLength) / layout.recordLength;
    constexpr std::uint64_t kMax =
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::uint32_t>(count < kMax ? count : kMax);
}

// Milliseconds come from the system clock modulo 1000, the rest from the local time. At
// 13:05:09.250 the change stamp is ((13*64 + 5)*64 + 9)*1024 + 250 = 54863098.
DbfStamp currentDbfStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    const std::tm local = platform::localTime(seconds);
    DbfStamp stamp;
    stamp.year = local.tm_year + 1900;
    stamp.month = local.tm_mon + 1;
    stamp.day = local.tm_mday;
    stamp.changeStamp = ((static_cast<std::uint32_t>(local.tm_hour) * 64 +
                          static_cast<std::uint32_t>(local.tm_min)) *
                             64 +
                         static_cast<std::uint32_t>(local.tm_sec)) *
                            1024 +
                        static_cast<std::uint32_t>(millis.count());
    return stamp;
}

// Only bytes 1 to 7, 15, 16 to 23 and 28 are written; the version, both lengths, the reserved
// bytes and the language byte keep what was read. The year goes in as its last two digits.
void stampDbfHeader(std::array<std::uint8_t, kDbfHeaderSize>& header, const DbfStamp& stamp,
                    std::uint32_t recordCount, bool encrypted, std::uint32_t userNumber,
                    std::uint8_t flags) {
    header[1] = static_cast<std::uint8_t>(stamp.year % 100);
    header[2] = static_cast<std::uint8_t>(stamp.month);
    header[3] = static_cast<std::uint8_t>(stamp.day);
    putU32(&header[4], recordCount);
    header[15] = encrypted ? 1 : 0;
    putU32(&header[16], stamp.changeStamp);
    putU32(&header[20], userNumber);
    header[28] = flags;
}

}  // namespace storage
