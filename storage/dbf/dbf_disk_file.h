#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/dbf/dbf_record_file.h"
#include "storage/platform/file_mapping.h"
#include "storage/platform/os_file.h"

namespace storage {

// One open file of the engine (a DbfRecordFile of the shared folder), which can also be
// created and renamed. A shared file (others may open it too) locks through
// the operating system; an exclusive one has the file to itself, so its locks succeed
// without touching the file. Every open DbfDiskFile is listed in DbfFileRegistry.
//
// Mapped reads (readMapped): the file's bytes below the size that fileSize() saw last are
// also read through a read-only shared mapping of the file (platform/file_mapping.h), a
// memory copy instead of a system call. The mapping shares the system's cache of the file,
// so a record another program rewrites is seen at once, as with a read at an offset.
//
//   0                          size seen last        end of the file now
//   |---- copied from the mapping ---|---- read at an offset ----|
//
// The mapping is made on the first mapped read, grown when a later size check finds the
// file longer (records appended by others become reachable only through such a check,
// the header refresh), and dropped when the file is closed, renamed or truncated by us.
// A file cut shorter by another program since the last check makes the copy fail (no
// crash): the mapping is dropped, the read goes to the file and reports what it finds,
// and mapped reads resume after the next size check. Bytes past the new end that share
// a page with it read as zeros instead, so a range whose last byte is zero is read from
// the file as well: every read gives what a read at an offset gives. Where no mapping can
// be made (no address space), or where a mapping would not see other workstations'
// writes (a share: platform/file_system.h), every read goes to the file.
// The first read of each stretch of 64 KiB goes to the file as well, and only later reads
// of it through the mapping: a first touch of mapped pages costs a page fault, which costs
// many times a read at an offset (most of all on a virtual machine), and a program that
// reads a record once, as each start of the programs does, never wins it back. A table
// opened exclusively checks the size only when it is opened: records it appends itself
// are read at their offsets until it is opened again.
class DbfDiskFile final : public DbfRecordFile {
  public:
    // `name` is made a full path unless it already is one.
    DbfDiskFile(std::string name, bool shared, bool readWrite);
    ~DbfDiskFile() override;
    DbfDiskFile(const DbfDiskFile&) = delete;
    DbfDiskFile& operator=(const DbfDiskFile&) = delete;

    const std::string& fileName() const override { return fileName_; }
    bool existedAtStart() const { return existedAtStart_; }
    bool shared() const override { return shared_; }
    bool readWrite() const override { return readWrite_; }
    bool isOpen() const override { return file_.isOpen(); }

    // Opens the existing file: "File %s could not be found", "Access denied to file %s",
    // "File %s is on a read-only file system", and "File %s is in use by another
    // workstation or program" while another open of the file is incompatible with this one.
    void openFile() override;
    // Makes the file empty (creating it) and opens it. "Could not create file %s", also
    // while another program has it open.
    void createFile();
    // Releases a lock still held, leaves the registry and closes. Never throws.
    void closeFile() noexcept override;

    std::uint64_t fileSize() const override;
    // fileSize() with the rest of what the same fstat tells (platform::FileStamp).
    platform::FileStamp fileStamp() const override;
    std::size_t readBytes(std::uint64_t offset, void* buffer, std::size_t length) const override;
    // Reads like readBytes, through the mapping where it may (see above).
    std::size_t readMapped(std::uint64_t offset, void* buffer, std::size_t length) override;
    // The bytes the mapping covers now; 0 when there is none.
    std::uint64_t mappedLength() const { return mapping_.length(); }
    void writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) override;
    void flushFile() override;
    // Needs full access ("%s requires full access to file %s" with "Truncate").
    void truncateFile(std::uint64_t size) override;
    void cutBackAppend(std::uint64_t size) override;
    // Closes the file ("Error in Close of file %s") and renames it ("Error on Rename of
    // file %s"); the object then names the new file (closed).
    void renameFile(const std::string& newName);

    bool lock(std::uint64_t offset, std::uint64_t length) override;
    bool lockWholeFile();
    void unlock() override;
    // Unlocks whatever count is held (closing, program end).
    void unlockAll() noexcept;
    int lockCount() const override { return lockCount_; }
    bool hasFullAccess() const override;
    bool standsInFolder() const override { return true; }
    bool nameStandsForAnotherFile() const override;
    bool writtenSinceFlush() const { return written_; }

    // Full path of `name` against the current directory, unless it is one already.
    static std::string normalizeName(const std::string& name);

  private:
    void dropMapping() noexcept;
    // Whether the stretch holding `offset` was read before; marks it read.
    bool readBefore(std::uint64_t offset);

    std::string fileName_;
    bool existedAtStart_ = false;
    bool shared_;
    bool readWrite_;
    platform::OsFile file_;
    platform::FileMapping mapping_;
    mutable std::uint64_t sizeSeen_ = 0;  // by the last fileSize(): the limit of mapped reads
    bool mappingRefused_ = false;         // the system would not map this open of the file
    std::vector<bool> stretchesRead_;     // since the mapping was last dropped
    std::uint64_t lockOffset_ = 0;
    std::uint64_t lockLength_ = 0;
    int lockCount_ = 0;
    bool written_ = false;
};

}  // namespace storage
