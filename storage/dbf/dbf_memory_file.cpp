/*
 * Serves a table image from a byte vector through the record-file calls a disk file answers. Reads
 * copy out of the vector, writes copy in and grow it, and truncation or cut-back resizes it. Locks
 * are only counted, and open and close just flip a flag.
 */
#include "storage/dbf/dbf_memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/platform/platform_errors.h"

namespace storage {

DbfMemoryFile::DbfMemoryFile(std::string name, std::vector<std::uint8_t> bytes, bool readWrite)
    : name_(std::move(name)), bytes_(std::move(bytes)), readWrite_(readWrite) {}

void DbfMemoryFile::closeFile() noexcept {
    // Closing drops every lock still counted.
    lockCount_ = 0;
    open_ = false;
}

platform::FileStamp DbfMemoryFile::fileStamp() const {
    platform::FileStamp stamp;
    stamp.links = 1;
    stamp.size = bytes_.size();
    return stamp;
}

std::size_t DbfMemoryFile::readBytes(std::uint64_t offset, void* buffer, std::size_t length) const {
    if (offset >= bytes_.size()) {
        return 0;
    }
    // A read across the end gives only the bytes that are there: 10 bytes asked at offset 95 of
    // 100 give 5.
    const std::size_t got =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, got);
    return got;
}

void DbfMemoryFile::writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) {
    if (!readWrite_) {
        platform::raiseOsError(platform::OsOperation::Write, platform::kWriteFailed, name_, EBADF);
    }
    // A write past the end grows the image, filling any gap before offset with zeros.
    if (offset + length > bytes_.size()) {
        bytes_.resize(offset + length, 0);
    }
    std::memcpy(bytes_.data() + offset, buffer, length);
}

void DbfMemoryFile::truncateFile(std::uint64_t size) {
    requireFullAccess("Truncate");
    bytes_.resize(size);
}

void DbfMemoryFile::cutBackAppend(std::uint64_t size) {
    bytes_.resize(std::min(bytes_.size(), static_cast<std::size_t>(size)));
}

bool DbfMemoryFile::lock(std::uint64_t, std::uint64_t) {
    ++lockCount_;
    return true;
}

void DbfMemoryFile::unlock() {
    if (lockCount_ > 0) {
        --lockCount_;
    }
}

}  // namespace storage
