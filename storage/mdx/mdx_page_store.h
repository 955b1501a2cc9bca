#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/platform/os_file.h"

// The bytes under an index file: a real file of the operating system, or memory (tests,
// the fuzzer). Errors of a real file come from the platform layer as DbfError.
namespace storage::mdx {

class MdxPageStore {
  public:
    virtual ~MdxPageStore() = default;
    virtual const std::string& name() const = 0;
    virtual bool writable() const = 0;
    virtual std::uint64_t size() const = 0;
    // Reads up to `length` bytes; fewer only at the end. Returns the count read.
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const = 0;
    virtual void writeAt(std::uint64_t offset, const void* buffer, std::size_t length) = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual void flush() = 0;
    // A write lock on [offset, offset + length) without waiting; false when held elsewhere.
    virtual bool tryLock(std::uint64_t offset, std::uint64_t length) = 0;
    // A read lock on the same terms: granted unless a writer holds the range.
    virtual bool tryLockShared(std::uint64_t offset, std::uint64_t length) = 0;
    virtual void unlock(std::uint64_t offset, std::uint64_t length) = 0;
    // What tells that another process changed the bytes or took the name away (one fstat
    // for a real file; a store that nobody else can reach never changes).
    virtual platform::FileStamp stamp() const { return {}; }
    // When the name now stands for another file (renamed over this one), opens that one
    // in place of this one and returns true.
    virtual bool reopenIfRenamed() { return false; }
};

class MdxFileStore final : public MdxPageStore {
  public:
    explicit MdxFileStore(platform::OsFile file) : file_(std::move(file)) {}
    const std::string& name() const override { return file_.path(); }
    bool writable() const override { return file_.readWrite(); }
    std::uint64_t size() const override { return file_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        return file_.readAt(offset, buffer, length);
    }
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t length) override {
        file_.writeAt(offset, buffer, length);
    }
    void truncate(std::uint64_t size) override { file_.truncate(size); }
    void flush() override { file_.flush(); }
    bool tryLock(std::uint64_t offset, std::uint64_t length) override {
        return file_.tryLock(offset, length, platform::LockKind::Write);
    }
    bool tryLockShared(std::uint64_t offset, std::uint64_t length) override {
        return file_.tryLock(offset, length, platform::LockKind::Read);
    }
    void unlock(std::uint64_t offset, std::uint64_t length) override {
        file_.unlock(offset, length);
    }
    platform::FileStamp stamp() const override { return file_.stamp(); }
    bool reopenIfRenamed() override;
    platform::OsFile& file() { return file_; }

  private:
    platform::OsFile file_;
};

// An index file held in memory; locks always succeed.
class MdxMemoryStore final : public MdxPageStore {
  public:
    explicit MdxMemoryStore(std::string name, std::vector<std::uint8_t> bytes = {})
        : name_(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& name() const override { return name_; }
    bool writable() const override { return true; }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override;
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t length) override;
    void truncate(std::uint64_t size) override { bytes_.resize(size); }
    void flush() override {}
    bool tryLock(std::uint64_t, std::uint64_t) override { return true; }
    bool tryLockShared(std::uint64_t, std::uint64_t) override { return true; }
    void unlock(std::uint64_t, std::uint64_t) override {}
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace storage::mdx
