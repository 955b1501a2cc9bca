#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/mdx/mdx_index.h"

// The ".mdx" files open on one table, as the table handler drives them (DbfIndexSet):
// up to 63 files in slots, one current tag for the order of navigation, every tag of
// every open file kept in step with each append and record write under the index locks,
// every file rebuilt after pack and zap.
namespace storage::mdx {

class MdxIndexSet final : public DbfIndexSet {
  public:
    static constexpr std::size_t kMaxFiles = 63;

    // `tableName` names the table in lock messages; `fields` lay out its record images.
    MdxIndexSet(std::string tableName, std::vector<DbfFieldDef> fields);
    ~MdxIndexSet() override;

    // Opens an index file into the next slot; `options.fields` is set from the table.
    // "Index file %s already open" when it is open here already.
    MdxIndex& openFile(const std::string& path, MdxOpenOptions options);
    void closeAll();
    std::size_t fileCount() const { return files_.size(); }
    MdxIndex& file(std::size_t slot) { return *files_.at(slot); }

    // Makes the tag named `name` (any letter case; files searched in slot order) the
    // current order; an empty name selects natural order. "Cannot find index tag %s".
    void selectTag(std::string_view name);
    MdxTag* currentTag() { return current_; }

    // DbfIndexSet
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
    std::vector<DbfFieldDef> fields_;
    std::size_t recordLength_ = 0;
    std::vector<std::unique_ptr<MdxIndex>> files_;
    std::size_t locked_ = 0;  // files locked by lockForWrite, from slot 0
    MdxTag* current_ = nullptr;
};

}  // namespace storage::mdx
