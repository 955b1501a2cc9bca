#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/dbf/dbf_field_def.h"

// The head of a dBase table file: the 32-byte header, the field descriptors and the
// terminator. All multi-byte integers are little-endian.
//
// File:   header (32) | descriptors (32 each) | 0x0D [| 263-byte container path, 0x30 only]
//         | records (record length each) | 0x1A
//
// Header
//   OFFSET  SIZE  MEANING
//   0       1     version: 0x03 0x04 0x30 0x83 0x8B 0xF5 (anything else is refused)
//   1       3     date of last update: year mod 100, month, day
//   4       4     record count (written, never trusted: the count comes from the file size)
//   8       2     header length = offset of record 1
//   10      2     record length, deletion flag included
//   12      3     reserved, kept
//   15      1     0 = plain records, otherwise enciphered
//   16      4     change stamp ((hour*64 + minute)*64 + second)*1024 + millisecond
//   20      4     user number
//   24      4     reserved, kept
//   28      1     flags: bit 0 production index (.mdx), bit 1 memo (0x30), bit 2 container
//   29      1     language driver (code page) byte, kept
//   30      2     reserved, kept
//
// Field descriptor n (n from 1) at offset 32*n
//   OFFSET  SIZE  MEANING
//   0       11    name, NUL-terminated and NUL-filled, upper case
//   11      1     type letter
//   12      4     zero (the position in the record is computed, never read)
//   16      1     width; for C fields the low byte of the width
//   17      1     decimals; for C fields the high byte of the width
//   18      14    zero
//
// The descriptor area is header length - 33 bytes (0x30: header length - 296); the number
// of fields is that divided by 32, or fewer when the terminator 0x0D comes first.
//
// What a head must add up to before a record is read (see decodeDbfDescriptors):
//   - the terminator 0x0D right after the last descriptor, at 32 + 32 * fields;
//   - header length = 32 + 32 * fields + 1 (0x30: + 263), or more when every byte past
//     that up to the first record is 0x00: other dBase software may leave NUL padding
//     there, and such tables are read and written as they are. A non-NUL byte there is
//     record data that a header length too large would skip (and an append misplace);
//   - header length within the file: the whole head can be read ("Error on Read of file
//     %s" otherwise; a table without records ends at its header, or one byte later with
//     its end mark);
//   - record length = 1 + the sum of the field widths;
//   - every type letter one the engine knows (isKnownDbfFieldType).
// A table whose head does not add up is refused, for reading as for writing: its records
// cannot be found with certainty.
// Record i (from 1) lies at header length + (i - 1) * record length; its byte 0 is the
// deletion flag: " " live, "*" deleted; any other byte reads as deleted too, but pack
// refuses to remove such a record (dbf_pack.cpp): it is damage, not a deletion.
namespace storage {

inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDbfDescriptorSize = 32;
inline constexpr std::uint8_t kDbfTerminator = 0x0D;
inline constexpr std::uint8_t kDbfEndOfFile = 0x1A;
inline constexpr std::size_t kDbfContainerPathSize = 263;

inline constexpr std::uint8_t kDbfFlagProductionIndex = 0x01;
inline constexpr std::uint8_t kDbfFlagMemo = 0x02;

// What the header and descriptors of a table say, checked for consistency.
struct DbfTableLayout {
    std::array<std::uint8_t, kDbfHeaderSize> header{};  // the 32 bytes as read
    std::uint8_t version = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t recordLength = 0;
    bool encrypted = false;
    std::uint8_t flags = 0;
    std::vector<DbfFieldDef> fields;
};

bool isAcceptedDbfVersion(std::uint8_t version);
// Whether the engine knows fields of this type letter in a table of this version: C N F D
// L M B G in every version; in the 0x30 variant also I T Y and the system field 0.
bool isKnownDbfFieldType(char type, std::uint8_t version);
// Whether a table of this version declares a memo file (0x30: by flag bit 1).
bool hasMemoFile(std::uint8_t version, std::uint8_t flags);

// Decodes and checks the 32 header bytes (at least 32 must be given, else "Error on Read
// of file %s"). "Table Header for %s is invalid" for a version or lengths that cannot
// be right. `fileName` goes into the messages.
DbfTableLayout decodeDbfHeader(std::span<const std::uint8_t> bytes, const std::string& fileName);

// Bytes of the head that follow the header (offset 32) up to the first record: the
// descriptors, the terminator and what the variant keeps after it (header length - 32).
std::size_t descriptorAreaLength(const DbfTableLayout& layout);

// Decodes the head after the header (exactly descriptorAreaLength bytes, else "Error on
// Read of file %s") into layout.fields with their offsets in the record, and checks that
// it adds up (see above; "Table Header for %s is invalid", the detail naming the field or
// the value expected against the one found).
void decodeDbfDescriptors(DbfTableLayout& layout, std::span<const std::uint8_t> area,
                          const std::string& fileName);

// A byte for people: "0x41 'A'", or "0x0D" when it is not printable ASCII.
std::string dbfByteText(std::uint8_t byte);

// Record count implied by a file size: (size - header length) div record length, never
// negative, capped at the largest record number the engine can address.
std::uint32_t recordCountFromSize(std::uint64_t fileSize, const DbfTableLayout& layout);

// The moment written into a header on every rewrite.
struct DbfStamp {
    int year = 0;  // full year
    int month = 1;
    int day = 1;
    std::uint32_t changeStamp = 0;
};
DbfStamp currentDbfStamp();

// Rewrites the header bytes as the engine does before writing them back: date, record
// count, change stamp, encryption byte, user number and flags; the rest stays as read.
void stampDbfHeader(std::array<std::uint8_t, kDbfHeaderSize>& header, const DbfStamp& stamp,
                    std::uint32_t recordCount, bool encrypted, std::uint32_t userNumber,
                    std::uint8_t flags);

}  // namespace storage
