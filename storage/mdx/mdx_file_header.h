#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The header area at the start of an index file: the file header proper, then the tag
// table. All integers little-endian. Blocks are 512 bytes; the header area is
// (blocks per page x page size) bytes, 2048 in files this engine creates.
//
// OFFSET  SIZE  MEANING
// 0       1     version, 2
// 1       3     date of the last change: year mod 100, month, day
// 4       16    table name: first 8 characters of the table's file name, NUL-filled
// 20      2     blocks per page (u16), 2
// 22      2     page size in bytes (u16), 1024
// 24      1     production index flag, 1
// 25      1     number of entries in the tag table, 48
// 26      2     length of one tag table entry (u16), 32
// 28      2     tags in use (u16)
// 30      2     zero (other software keeps a language byte at 31)
// 32      4     blocks in use (u32); written at close, never trusted on opening
// 36      8     zero (free-page chain; never used)
// 44      3     date of creation: year mod 100, month, day
// 47      449   zero
// 496     12    note of a record change in progress, all zero when none:
//               496 4 the letters "RCHG", 500 4 the record number (u32), 504 4 the record
//               number with every bit inverted (u32), which tells a note from stray bytes
// 508     4     zero
// 512     32    pseudo-entry: only its byte 17 (file offset 529) is used, the chain start
// 544+32i 32    tag table entry i, i = 0..46, in ascending order of tag name
//
// Tag table entry:
// OFFSET  SIZE  MEANING
// 0       4     block of the tag's header page (u32)
// 4       11    tag name, upper case, NUL-terminated (at most 10 characters)
// 15      2     zero
// 17      1     1-based position of the next tag, written into the entry before it (for
//               the first tag into the pseudo-entry); the last tag's own byte is 0
// 18      1     zero
// 19      1     2
// 20      1     key type "C", "N" or "D"
// 21      11    zero
//
// Opening reads only bytes 0-3 and the name of each entry; the chain is written, never read.
//
// The note of a record change: an append or a record write notes the record's number, under
// the index-file lock, before the record is written, and clears the note once the record's
// keys are in every tag. A note found by the next holder of the lock is the mark of a writer
// that died in between: that record's entries are put right in every tag. Other dBase
// software leaves bytes 47-511 as they are when it reads, appends, adds a tag or regenerates
// the tags of a file (and writes a new file, without a note, when it packs).
namespace storage::mdx {

inline constexpr std::uint32_t kBlockSize = 512;
inline constexpr std::uint32_t kNewPageSize = 1024;
inline constexpr std::uint32_t kNewBlocksPerPage = 2;
inline constexpr std::uint32_t kNewHeaderAreaSize = 2048;
inline constexpr std::uint32_t kTagTableOffset = 544;
inline constexpr std::uint32_t kTagEntrySize = 32;
inline constexpr std::uint32_t kChainStartOffset = 529;
inline constexpr std::size_t kMaxTags = 47;
inline constexpr std::size_t kMaxTagNameLength = 10;
inline constexpr std::uint32_t kChangeNoteOffset = 496;
inline constexpr std::uint32_t kChangeNoteSize = 12;

struct MdxTagEntry {
    std::uint32_t headerBlock = 0;
    std::string name;  // upper case
    char keyType = 'C';
};

struct MdxFileHeader {
    std::uint16_t blocksPerPage = kNewBlocksPerPage;
    std::uint16_t pageSize = kNewPageSize;
    std::vector<MdxTagEntry> tags;
    std::uint32_t headerAreaSize() const { return std::uint32_t{blocksPerPage} * pageSize; }
};

struct MdxDate {
    int year = 0;  // full year
    int month = 1;
    int day = 1;
};

// Page size and blocks per page from the first 512 bytes of a file; raises "Index file %s
// is corrupted" when they cannot be right. `file` names the file in the message.
MdxFileHeader decodePageGeometry(std::span<const std::uint8_t> firstBlock, const std::string& file);

// The whole header area (its size from decodePageGeometry): geometry and the tag table.
MdxFileHeader decodeFileHeader(std::span<const std::uint8_t> area, const std::string& file);

// The 2048-byte header area of a new file with no tags.
std::vector<std::uint8_t> encodeNewFileHeader(const std::string& tableName, MdxDate today);

// Writes the tag count and the entries of `tags`, in order, into a header area. With
// `clearEntries` each entry is zeroed before it is filled; without, the bytes that are
// not part of an entry's fields keep their old values (so does a slot that fell out of
// use).
void writeTagTable(std::span<std::uint8_t> area, const std::vector<MdxTagEntry>& tags,
                   bool clearEntries);

// The record number of the change a header area notes; nothing when it notes none (or its
// bytes are no note).
std::optional<std::uint32_t> decodeChangeNote(std::span<const std::uint8_t> area);
// Writes the note of a change of record `record` into a header area, or clears it (nothing).
void writeChangeNote(std::span<std::uint8_t> area, std::optional<std::uint32_t> record);

// Bytes 1-3, 28-29 and 32-35 as written when a changed file is closed.
void writeCloseFields(std::span<std::uint8_t> area, MdxDate today, std::size_t tagCount,
                      std::uint32_t blocksInUse);

}  // namespace storage::mdx
