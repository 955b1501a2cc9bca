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
    // The current tag as of the last look at its file (see refresh); nullptr in natural
    // order, or while the tag is missing from its file.
    MdxTag* currentTag() const { return current_; }
    // Looks whether another process changed the current tag's file (MdxIndex::refresh)
    // and, when it did, finds the current tag again by name; its cursor then goes on
    // from the entry it was on. A tag that has gone missing is waited for a while (a tag
    // being rebuilt is removed and created again), then "Cannot find index tag %s".
    // Every navigation below does this first.
    void refresh();
    // The same look at every open file, before the tags are listed or one is selected by
    // name (a current tag that went missing is left to the next navigation).
    void refreshAll() override;
    // How many times a look found the current tag's file changed: the table handler
    // then checks its own file too (both are replaced together).
    std::uint64_t changeCount() const override { return changes_; }
    std::uint64_t replacementCount() const override;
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
    void recordTakenBack(std::uint32_t recordNumber, const char* record) override;
    std::vector<std::uint32_t> notedChanges() const override;
    void noteChange(std::uint32_t recordNumber) override;
    void clearChangeNote() override;
    void repairRecord(std::uint32_t recordNumber, const char* record) override;
    void prepareRebuild(const DbfRecordScan& scan, const std::string& workStem) override;
    void commitRebuild() override;
    void checkRebuildReplaceable() override;
    void abandonRebuild() noexcept override;
    // Rebuilds every open file in place (MdxIndex::rebuild).
    void rebuild(const DbfRecordScan& scan);
    void flush() override;
    bool hasCurrentTag() const override { return currentFile_ != nullptr; }
    std::uint32_t first() override;
    std::uint32_t last() override;
    std::uint32_t next() override;
    std::uint32_t prior() override;
    void placeOn(std::uint32_t recordNumber, const char* record) override;
    [[noreturn]] void raiseRecordOutside(std::uint32_t recordNumber) const override;

  private:
    bool cursorHeldOn(std::uint32_t recordNumber) const;
    void adoptFields(std::vector<DbfFieldDef> fields);
    void checkRoomFor(const std::string& path) const;
    std::span<const std::uint8_t> image(const char* record) const;
    void rebind();
    // After a refused rename in commitRebuild: the file at `path` open again in `slot` (or
    // the slot gone when it cannot be opened).
    void reopenAfterFailedReplace(std::size_t slot, const std::string& path,
                                  const MdxOpenOptions& options) noexcept;
    bool stepNeedsLook(int direction) const;
    template <class Step>
    std::uint32_t navigate(bool look, Step step);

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
    // The current order by name and file: what current_ is found again from.
    std::string currentName_;
    MdxIndex* currentFile_ = nullptr;
    std::uint64_t changes_ = 0;
};

}  // namespace storage::mdx
