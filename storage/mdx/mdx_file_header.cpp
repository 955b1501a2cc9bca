/*
 * Reads and writes the header area described in the header: page geometry first, then the tag
 * table, the change note and the fields refreshed at close. decodeFileHeader calls
 * decodePageGeometry itself and needs an area at least headerAreaSize bytes long. The writers
 * patch only their own bytes of an area and leave the rest as it was.
 */
#include "storage/mdx/mdx_file_header.h"

#include <algorithm>
#include <iterator>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/le_bytes.h"

namespace storage::mdx {

namespace {

constexpr std::uint32_t kMaxPageSize = 32768;
constexpr std::uint8_t kChangeNoteMark[4] = {'R', 'C', 'H', 'G'};

void putDate(std::uint8_t* p, MdxDate date) {
    // Only the last two digits of the year are kept.
    p[0] = static_cast<std::uint8_t>(date.year % 100);
    p[1] = static_cast<std::uint8_t>(date.month);
    p[2] = static_cast<std::uint8_t>(date.day);
}

}  // namespace

MdxFileHeader decodePageGeometry(std::span<const std::uint8_t> firstBlock,
                                 const std::string& file) {
    // The geometry sits at bytes 20-23, so a short first block cannot be read.
    if (firstBlock.size() < kBlockSize) {
        raiseCorrupt(file);
    }
    MdxFileHeader header;
    header.blocksPerPage = getU16(firstBlock.data() + 20);
    header.pageSize = getU16(firstBlock.data() + 22);
    // Pages lie on block boundaries and must hold a tag header (FOR text up to byte 1023).
    const bool sizeOk = header.pageSize >= kNewPageSize && header.pageSize <= kMaxPageSize &&
                        header.pageSize % kBlockSize == 0;
    // blocksPerPage blocks must make exactly one page: 2 blocks with a 1024-byte page pass (2 x
    // 512 = 1024), while 4 blocks with 1024 fail.
    if (!sizeOk || std::uint32_t{header.blocksPerPage} * kBlockSize != header.pageSize) {
        raiseCorrupt(file);
    }
    return header;
}

MdxFileHeader decodeFileHeader(std::span<const std::uint8_t> area, const std::string& file) {
    MdxFileHeader header = decodePageGeometry(area, file);
    if (area.size() < header.headerAreaSize()) {
        raiseCorrupt(file);
    }
    const std::uint16_t count = getU16(area.data() + 28);
    // A 2048-byte area holds at most 47 entries: 544 + 32 x 47 = 2048.
    if (count > kMaxTags || kTagTableOffset + kTagEntrySize * count > header.headerAreaSize()) {
        raiseCorrupt(file);
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = area.data() + kTagTableOffset + kTagEntrySize * i;
        MdxTagEntry tag;
        tag.headerBlock = getU32(entry);
        const auto* name = entry + 4;
        // The name ends at the first NUL; without one, all 11 bytes are taken.
        const auto* end = std::find(name, name + kMaxTagNameLength + 1, std::uint8_t{0});
        tag.name.assign(name, end);
        // Only ASCII letters are upper-cased.
        std::transform(tag.name.begin(), tag.name.end(), tag.name.begin(), [](char c) {
            return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        });
        tag.keyType = static_cast<char>(entry[20]);
        // A header block inside the header area is refused; with 2048 bytes, that means any block
        // below 4. The key type is not checked.
        if (tag.name.empty() || tag.headerBlock < header.headerAreaSize() / kBlockSize) {
            raiseCorrupt(file);
        }
        header.tags.push_back(std::move(tag));
    }
    return header;
}

std::vector<std::uint8_t> encodeNewFileHeader(const std::string& tableName, MdxDate today) {
    std::vector<std::uint8_t> area(kNewHeaderAreaSize, 0);
    std::uint8_t* p = area.data();
    p[0] = 2;
    putDate(p + 1, today);
    std::copy_n(tableName.begin(), std::min<std::size_t>(tableName.size(), 8), p + 4);
    putU16(p + 20, kNewBlocksPerPage);
    putU16(p + 22, kNewPageSize);
    p[24] = 1;
    // There are 48 slots from offset 512 to 2048: the pseudo-entry, then room for kMaxTags tags.
    p[25] = 48;
    putU16(p + 26, kTagEntrySize);
    putU16(p + 28, 0);
    // 2048 / 512 = 4 blocks, which is the header area alone.
    putU32(p + 32, kNewHeaderAreaSize / kBlockSize);
    putDate(p + 44, today);
    // Bytes from 496 on stay zero, so a new file notes no change.
    return area;
}

void writeTagTable(std::span<std::uint8_t> area, const std::vector<MdxTagEntry>& tags,
                   bool clearEntries) {
    putU16(area.data() + 28, static_cast<std::uint16_t>(tags.size()));
    // The pseudo-entry's byte 17 points at the first tag, at position 1.
    area[kChainStartOffset] = tags.empty() ? 0 : 1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::uint8_t* entry = area.data() + kTagTableOffset + kTagEntrySize * i;
        if (clearEntries) {
            std::fill_n(entry, kTagEntrySize, std::uint8_t{0});
        }
        putU32(entry, tags[i].headerBlock);
        // Zeroing all 11 bytes before copying at most 10 keeps the name NUL-terminated.
        std::fill_n(entry + 4, kMaxTagNameLength + 1, std::uint8_t{0});
        std::copy_n(tags[i].name.begin(), std::min(tags[i].name.size(), kMaxTagNameLength),
                    entry + 4);
        // Entry i sits at 1-based position i + 1, so its successor is at i + 2; with three tags,
        // the entries hold 2, 3 and 0.
        entry[17] = (i + 1 < tags.size()) ? static_cast<std::uint8_t>(i + 2) : 0;
        entry[19] = 2;
        entry[20] = static_cast<std::uint8_t>(tags[i].keyType);
    }
}

std::optional<std::uint32_t> decodeChangeNote(std::span<const std::uint8_t> area) {
    if (area.size() < kChangeNoteOffset + kChangeNoteSize) {
        return std::nullopt;
    }
    const std::uint8_t* note = area.data() + kChangeNoteOffset;
    const std::uint32_t record = getU32(note + 4);
    // A note counts only with the mark, a nonzero record and a matching inverted copy; record 5
    // needs 0xFFFFFFFA at offset 504.
    if (!std::equal(std::begin(kChangeNoteMark), std::end(kChangeNoteMark), note) ||
        getU32(note + 8) != ~record || record == 0) {
        return std::nullopt;
    }
    return record;
}

void writeChangeNote(std::span<std::uint8_t> area, std::optional<std::uint32_t> record) {
    std::uint8_t* note = area.data() + kChangeNoteOffset;
    // Clearing first leaves a cleared note all zero, which decodeChangeNote reads as no note.
    std::fill_n(note, kChangeNoteSize, std::uint8_t{0});
    if (record) {
        std::copy(std::begin(kChangeNoteMark), std::end(kChangeNoteMark), note);
        putU32(note + 4, *record);
        putU32(note + 8, ~*record);
    }
}

void writeCloseFields(std::span<std::uint8_t> area, MdxDate today, std::size_t tagCount,
                      std::uint32_t blocksInUse) {
    putDate(area.data() + 1, today);
    putU16(area.data() + 28, static_cast<std::uint16_t>(tagCount));
    putU32(area.data() + 32, blocksInUse);
}

}  // namespace storage::mdx
