#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/platform/os_file.h"

namespace storage {

// One open file of the engine: reads and writes at byte offsets, flush, truncate, rename,
// and at most one locked byte range at a time (with a count, so that the same range may
// be locked again by nested work). A shared file (others may open it too) locks through
// the operating system; an exclusive one has the file to itself, so its locks succeed
// without touching the file. Every open DbfDiskFile is listed in DbfFileRegistry.
class DbfDiskFile {
  public:
    // `name` is made a full path unless it already is one.
    DbfDiskFile(std::string name, bool shared, bool readWrite);
    virtual ~DbfDiskFile();
    DbfDiskFile(const DbfDiskFile&) = delete;
    DbfDiskFile& operator=(const DbfDiskFile&) = delete;

    const std::string& fileName() const { return fileName_; }
    bool existedAtStart() const { return existedAtStart_; }
    bool shared() const { return shared_; }
    bool readWrite() const { return readWrite_; }
    bool isOpen() const { return file_.isOpen(); }

    // Opens the existing file: "File %s could not be found", "Access denied to file %s"
    // (also while another open of the file is incompatible with this one).
    void openFile();
    // Makes the file empty (creating it) and opens it. "Could not create file %s", also
    // while another program has it open.
    void createFile();
    // Releases a lock still held, leaves the registry and closes. Never throws.
    void closeFile() noexcept;

    std::uint64_t fileSize() const;
    std::size_t readBytes(std::uint64_t offset, void* buffer, std::size_t length) const;
    void writeBytes(std::uint64_t offset, const void* buffer, std::size_t length);
    void flushFile();
    // Needs full access ("%s requires full access to file %s" with "Truncate").
    void truncateFile(std::uint64_t size);
    // Closes the file ("Error in Close of file %s") and renames it ("Error on Rename of
    // file %s"); the object then names the new file (closed).
    void renameFile(const std::string& newName);

    bool lock(std::uint64_t offset, std::uint64_t length);
    bool lockWholeFile();
    void unlock();
    // Unlocks whatever count is held (closing, program end).
    void unlockAll() noexcept;
    int lockCount() const { return lockCount_; }
    bool hasFullAccess() const;
    bool writtenSinceFlush() const { return written_; }

    // Raises "%s requires full access to file %s" with `operation` unless hasFullAccess().
    void requireFullAccess(const char* operation) const;

    // Full path of `name` against the current directory, unless it is one already.
    static std::string normalizeName(const std::string& name);

  protected:
    platform::OsFile& osFile() { return file_; }

  private:
    std::string fileName_;
    bool existedAtStart_ = false;
    bool shared_;
    bool readWrite_;
    platform::OsFile file_;
    std::uint64_t lockOffset_ = 0;
    std::uint64_t lockLength_ = 0;
    int lockCount_ = 0;
    bool written_ = false;
};

}  // namespace storage
