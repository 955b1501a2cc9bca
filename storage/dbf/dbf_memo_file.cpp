/*
 * Names and creates the memo file that goes with a table. Versions 0xF5 and 0x30 use the .fpt
 * extension and a header with big-endian numbers, next free block 8 and block size 64; every other
 * version uses .DBT with the little-endian value 1 at offset 0, and 0x8B also writes 512 at offset
 * 20. writeEmptyMemoFile writes the zero-filled header of kDbfMemoHeaderSize bytes with those
 * values and truncates the file to that size.
 */
#include "storage/dbf/dbf_memo_file.h"

#include <array>

#include "storage/dbf/dbf_header.h"
#include "storage/platform/file_path.h"
#include "storage/platform/le_bytes.h"
#include "storage/platform/os_file.h"

namespace storage {

namespace {

bool isFoxPro(std::uint8_t version) {
    return version == 0xF5 || version == 0x30;
}

}  // namespace

std::string memoFileName(const std::string& tablePath, std::uint8_t version) {
    return platform::withExtension(tablePath, isFoxPro(version) ? ".fpt" : ".DBT");
}

void writeEmptyMemoFile(const std::string& path, std::uint8_t version) {
    std::array<std::uint8_t, kDbfMemoHeaderSize> header{};
    if (isFoxPro(version)) {
        header[3] = 8;   // next free block, big-endian
        header[7] = 64;  // block size, big-endian
    } else {
        putU32(header.data(), 1);
        if (version == 0x8B) {
            putU16(header.data() + 20, 512);
        }
    }
    platform::OsFile file = platform::OsFile::create(path);
    file.writeAt(0, header.data(), header.size());
    file.truncate(header.size());
}

}  // namespace storage
