#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/mdx/mdx_index.h"

// The ".mdx" files open on one table, as the table handler drives them (DbfIndexSet):
// up to 63 files in slots, one current tag for the order of navigation, every tag of
// every open file kept in step with each append and record write under the index locks,
// every file rebuilt after pack and zap. The dataset adapter also lists the tags of all
// files, selects one, seeks keys in it for Find, and closes single files.
namespace storage::mdx {

class MdxIndexSet final : public DbfIndexSet {
  public:
    static constexpr std::size_t kMaxFiles = 63;

    // `tableName` names the table in lock messages; `fields` lay out its record images.
    MdxIndexSet(std::string tableName, std::vector<DbfFieldDef> fields);
    // Without fields: they are taken from the first file added.
    explicit MdxIndexSet(std::string tableName);
    ~MdxIndexSet() override;

    // Opens an index file into the next slot; `options.fields` is set from the table's
    // fields (or gives them, when the set has none yet).
    // "Index file %s already open" when it is open here already.
    MdxIndex& openFile(const std::string& path, MdxOpenOptions options);
    // Takes over an index file opened by the caller (same checks as openFile).
    MdxIndex& add(std::unique_ptr<MdxIndex> file);
    // Closes every file (errors of closing are raised); natural order afterwards.
    void closeAll();
    // Closes and forgets the file of slot `slot`; the current tag too when it lived there.
    void closeFile(std::size_t slot);
    std::size_t fileCount() const { return files_.size(); }
    MdxIndex& file(std::size_t slot) { return *files_.at(slot); }
    // Whether a file of that path (any letter case) is open here.
    bool isOpen(const std::string& path) const;

    // The tags of all files, numbered from 0 in slot order and within a file in its order
    // of tags; nullptr past the last.
    std::size_t tagCount() const;
    MdxTag* tagAt(std::size_t n) const;
    // The first tag of that name (surrounding blanks ignored, any letter case) in slot
    // order; nullptr when no file has one.
    MdxTag* findTag(std::string_view name) const;

    // Makes the tag named `name` the current order (see findTag); an empty name selects
    // natural order. "Cannot find index tag %s".
    void selectTag(std::string_view name);
    MdxTag* currentTag() const { return current_; }
    // Makes `tag` (a tag of one of the open files, or nullptr for natural order) current.
    void setCurrentTag(MdxTag* tag);

    // Seeks `key` in the current tag (prefix of a stored key: no match when `exact`, a
    // match otherwise): the record of the entry reached, 0 when the key is greater than
    // every key or no tag is current.
    std::uint32_t seek(const KeyValue& key, bool exact);
    // The current tag's key of a record image (the empty key when no tag is current).
    KeyValue keyOf(const char* record);

    // DbfIndexSet
    void lockForWrite() override;
    void unlockAfterWrite() noexcept override;
    void recordAppended(std::uint32_t recordNumber, const char* record) override;
    void recordReplaced(std::uint32_t recordNumber, const char* before, const char* after) override;
    void prepareRebuild(const DbfRecordScan& scan, const std::string& workStem) override;
    void commitRebuild() override;
    void abandonRebuild() noexcept override;
    // Rebuilds every open file in place (MdxIndex::rebuild).
    void rebuild(const DbfRecordScan& scan);
    void flush() override;
    bool hasCurrentTag() const override { return current_ != nullptr; }
    std::uint32_t first() override;
    std::uint32_t last() override;
    std::uint32_t next() override;
    std::uint32_t prior() override;
    void placeOn(std::uint32_t recordNumber, const char* record) override;
    [[noreturn]] void raiseRecordOutside(std::uint32_t recordNumber) const override;

  private:
    void adoptFields(std::vector<DbfFieldDef> fields);
    void checkRoomFor(const std::string& path) const;
    std::span<const std::uint8_t> image(const char* record) const;

    // A new file written by prepareRebuild, waiting to replace the file of the same slot.
    struct PreparedFile {
        std::string work;
        std::string target;
    };

    std::string tableName_;
    std::vector<PreparedFile> prepared_;
    std::vector<DbfFieldDef> fields_;
    std::size_t recordLength_ = 0;
    std::vector<std::unique_ptr<MdxIndex>> files_;
    std::size_t locked_ = 0;  // files locked by lockForWrite, from slot 0
    MdxTag* current_ = nullptr;
};

}  // namespace storage::mdx
