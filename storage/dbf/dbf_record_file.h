#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/platform/os_file.h"

namespace storage {

// The bytes a table stands on: reads and writes at byte offsets, size and stamp, flush,
// truncate, and at most one locked byte range at a time (with a count, so that the same
// range may be locked again by nested work). DbfDiskFile is a file of the shared folder;
// DbfMemoryFile holds the bytes in memory (tests, the fuzz targets).
class DbfRecordFile {
  public:
    virtual ~DbfRecordFile() = default;

    virtual const std::string& fileName() const = 0;
    // Whether other programs may open it at the same time (locks then go to the system).
    virtual bool shared() const = 0;
    virtual bool readWrite() const = 0;
    virtual bool isOpen() const = 0;

    // "File %s could not be found", "Access denied to file %s" and the other refusals of
    // DbfDiskFile::openFile.
    virtual void openFile() = 0;
    // Releases a lock still held and closes. Never throws.
    virtual void closeFile() noexcept = 0;

    virtual std::uint64_t fileSize() const = 0;
    // fileSize() with the rest of what the system tells of the file.
    virtual platform::FileStamp fileStamp() const = 0;
    virtual std::size_t readBytes(std::uint64_t offset, void* buffer, std::size_t length) const = 0;
    // Reads like readBytes, where it may from a copy of the bytes in memory.
    virtual std::size_t readMapped(std::uint64_t offset, void* buffer, std::size_t length) = 0;
    virtual void writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) = 0;
    virtual void flushFile() = 0;
    // Needs full access ("%s requires full access to file %s" with "Truncate").
    virtual void truncateFile(std::uint64_t size) = 0;
    // Cuts the file back to `size`, the size it had before an append of this object that
    // failed: under the header lock, which every appender holds, no other process can
    // have written past it.
    virtual void cutBackAppend(std::uint64_t size) = 0;

    virtual bool lock(std::uint64_t offset, std::uint64_t length) = 0;
    virtual void unlock() = 0;
    virtual int lockCount() const = 0;
    // Not shared, or the whole file locked.
    virtual bool hasFullAccess() const = 0;
    // Raises "%s requires full access to file %s" with `operation` unless hasFullAccess()
    // and open for writing.
    void requireFullAccess(const char* operation) const;

    // Whether it is a file of a folder, beside which other programs' work files may lie
    // (pack and zap write theirs there).
    virtual bool standsInFolder() const = 0;
    // Whether the name stands for another file than the one open here by now (another
    // program renamed a new file over it).
    virtual bool nameStandsForAnotherFile() const = 0;
};

}  // namespace storage
