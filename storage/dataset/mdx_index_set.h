#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/dbf/dbf_index_set.h"
#include "storage/mdx/mdx_index.h"

namespace storage {

// The ".mdx" files open on one table, in the order they were opened, and the current tag
// that gives the table its order. The table handler calls it around every record write
// (index locks, key maintenance) and for navigation in tag order; the dataset uses it to
// select tags, to seek keys for Find, and to list and remove tags.
class MdxIndexSet : public DbfIndexSet {
  public:
    // `tableName` names the table in "Could not lock indexes for Table %s".
    explicit MdxIndexSet(std::string tableName);
    ~MdxIndexSet() override;

    void add(std::unique_ptr<mdx::MdxIndex> file);
    std::size_t fileCount() const { return files_.size(); }
    mdx::MdxIndex& file(std::size_t i) { return *files_[i]; }
    // Closes and forgets file i (the current tag too when it lived there).
    void closeFile(std::size_t i);
    bool isOpen(const std::string& path) const;

    // Tags across the files, numbered from 0 in file order and, within a file, in the
    // file's order of tags.
    std::size_t tagCount() const;
    mdx::MdxTag* tagAt(std::size_t n) const;
    // First tag of that name (trimmed, without regard to case) in file order.
    mdx::MdxTag* findTag(const std::string& name) const;

    mdx::MdxTag* currentTag() const { return current_; }
    void setCurrentTag(mdx::MdxTag* tag) { current_ = tag; }

    // Seeks a key in the current tag: the record of the entry reached (0 when the key is
    // greater than every key).
    std::uint32_t seek(const mdx::KeyValue& key, bool exact);
    // The current tag's key of a record image.
    mdx::KeyValue keyOf(const char* record);

    void lockForWrite() override;
    void unlockAfterWrite() noexcept override;
    void recordAppended(std::uint32_t recordNumber, const char* record) override;
    void recordReplaced(std::uint32_t recordNumber, const char* before, const char* after) override;
    void rebuild(const DbfRecordScan& scan) override;
    void flush() override;

    bool hasCurrentTag() const override { return current_ != nullptr; }
    std::uint32_t first() override;
    std::uint32_t last() override;
    std::uint32_t next() override;
    std::uint32_t prior() override;
    void placeOn(std::uint32_t recordNumber, const char* record) override;

  private:
    std::span<const std::uint8_t> image(const char* record) const;

    std::string tableName_;
    std::vector<std::unique_ptr<mdx::MdxIndex>> files_;
    std::size_t locked_ = 0;
    mdx::MdxTag* current_ = nullptr;
};

}  // namespace storage
