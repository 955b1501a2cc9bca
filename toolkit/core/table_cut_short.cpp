/*
 * Tells whether a table file is shorter than its own 32-byte header says it should be, by reading
 * the header and comparing with the file's real size. It also finds the table that belongs beside
 * an index file.
 */
#include "toolkit/core/table_cut_short.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "storage/platform/file_names.h"

namespace toolkit {
namespace {

// Reads `size` bytes from `offset`, least significant byte first, by walking from the highest byte
// down and shifting each in. For example, bytes 0x41 0x01 give 0x0141, which is 321.
std::uint32_t littleEndian(const std::array<unsigned char, 32>& bytes, std::size_t offset,
                           std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

}  // namespace

bool tableCutShort(const std::string& tablePath) {
    const std::string osPath = storage::platform::osPath(tablePath);
    std::ifstream file(osPath, std::ios::binary);
    std::array<unsigned char, 32> header{};
    // A file shorter than 32 bytes fails this read and counts as not cut short.
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return false;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(osPath, error);
    if (error) {
        return false;
    }
    // The record count is at offset 4 (4 bytes), and the header and record lengths are at offsets
    // 8 and 10 (2 bytes each). With 64 bits the product cannot overflow. For example, 1000 records
    // of 50 bytes after a 321-byte header need 50321 bytes.
    const std::uint64_t records = littleEndian(header, 4, 4);
    const std::uint64_t headerLength = littleEndian(header, 8, 2);
    const std::uint64_t recordLength = littleEndian(header, 10, 2);
    return size < headerLength + records * recordLength;
}

std::optional<std::string> tableOfIndex(const std::string& indexPath) {
    // A path shorter than four characters has no extension to replace.
    if (indexPath.size() < 4) {
        return std::nullopt;
    }
    return storage::platform::findExisting(indexPath.substr(0, indexPath.size() - 4) + ".dbf");
}

}  // namespace toolkit
