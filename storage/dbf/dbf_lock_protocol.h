#pragma once

#include <cstdint>

namespace storage {

// Byte-range conventions of the dBase family of programs for record, header and file
// locks in a table file. Every program sharing a table must use the same one; the
// directory programs use Default. The ranges are drawn in storage/platform/os_file.h.
enum class DbfLockProtocol { Default, DB4Lock, ClipLock, FoxLock };

// The three numbers of a protocol (byte offsets in the table file).
struct DbfLockNumbers {
    std::uint64_t lockBase;
    std::uint64_t headerLockOffset;
    std::uint64_t fileLockLength;
};

constexpr DbfLockNumbers lockNumbers(DbfLockProtocol protocol) {
    switch (protocol) {
        case DbfLockProtocol::DB4Lock:
            return {0x40000000u, 0xEFFFFFFFu, 0xB0000000u};
        case DbfLockProtocol::ClipLock:
            return {1000000000u, 1000000000u, 1000000000u};
        case DbfLockProtocol::Default:
        case DbfLockProtocol::FoxLock:
            break;
    }
    return {0x40000000u, 0x7FFFFFFEu, 0x3FFFFFFFu};
}

// The whole-file lock taken before the pack copy.
constexpr std::uint64_t kWholeFileLockLength = 0x7FFFFFFF;

}  // namespace storage
