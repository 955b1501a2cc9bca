#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/dbf/dbf_record_file.h"

namespace storage {

// A table's bytes held in memory: the table engine over a file image without a file
// (tests, the fuzz targets). Nobody else opens it, so it is never shared: its locks
// always succeed, counted as those of an exclusive file.
class DbfMemoryFile final : public DbfRecordFile {
  public:
    DbfMemoryFile(std::string name, std::vector<std::uint8_t> bytes, bool readWrite);

    // The bytes as they stand now.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    const std::string& fileName() const override { return name_; }
    bool shared() const override { return false; }
    bool readWrite() const override { return readWrite_; }
    bool isOpen() const override { return open_; }
    void openFile() override { open_ = true; }
    void closeFile() noexcept override;

    std::uint64_t fileSize() const override { return bytes_.size(); }
    platform::FileStamp fileStamp() const override;
    std::size_t readBytes(std::uint64_t offset, void* buffer, std::size_t length) const override;
    std::size_t readMapped(std::uint64_t offset, void* buffer, std::size_t length) override {
        return readBytes(offset, buffer, length);
    }
    // "Error writing to %s" unless open for writing.
    void writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) override;
    void flushFile() override {}
    void truncateFile(std::uint64_t size) override;
    void cutBackAppend(std::uint64_t size) override;

    bool lock(std::uint64_t offset, std::uint64_t length) override;
    void unlock() override;
    int lockCount() const override { return lockCount_; }
    bool hasFullAccess() const override { return true; }
    bool standsInFolder() const override { return false; }
    bool nameStandsForAnotherFile() const override { return false; }

  private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    bool readWrite_;
    bool open_ = false;
    int lockCount_ = 0;
};

}  // namespace storage
