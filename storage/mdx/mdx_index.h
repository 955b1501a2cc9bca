#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/dbf/dbf_field_def.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/dbf/dbf_lock_protocol.h"
#include "storage/mdx/mdx_file_header.h"
#include "storage/mdx/mdx_page_store.h"
#include "storage/mdx/mdx_tag.h"

// One open ".mdx" index file: its header area, its tags (up to 47, in ascending order of
// name), page reads and writes, page allocation at the end of the file, the index-file
// lock, and the maintenance that keeps the tags in step with the table's records.
//
// Every number read from the file is checked before it is used; a file whose header, tag
// headers or pages cannot be right raises "Index file %s is corrupted" and is never
// written outside its pages.
namespace storage::mdx {

struct MdxOpenOptions {
    bool shared = true;  // other processes may have the file open; writes take the lock
    bool readWrite = true;
    bool createIfMissing = false;
    DbfLockProtocol lockProtocol = DbfLockProtocol::Default;
    // How long a write waits for another program's index lock; the process's patience
    // (dbf_lock_wait.h) when not set.
    std::optional<std::chrono::milliseconds> lockPatience;
    // The table's file name without folder and extension, for the header of a new file;
    // taken from the index file's name when empty.
    std::string tableName;
    // The table's fields, against which key expressions are evaluated.
    std::vector<DbfFieldDef> fields;
};

// Progress of a build, as the table's status event wants it: (-1, phase, records) at the
// start of a phase (1 scan, 2 write), (phase, n, 0) for each step, (0, 0, 0) at its end.
using MdxStatus = std::function<void(int, std::uint32_t, std::uint32_t)>;

struct MdxTagDefinition {
    std::string name;
    std::string expression;
    std::string forExpression;
    bool ascending = true;
    bool unique = false;
};

class MdxIndex {
  public:
    // Opens (or, with createIfMissing, creates) the file at `path`; ".mdx" is added to a
    // name without extension. "File %s could not be found" when missing.
    static std::unique_ptr<MdxIndex> open(const std::string& path, MdxOpenOptions options);
    // Opens an index over any store (memory in tests and in the fuzzer).
    static std::unique_ptr<MdxIndex> openStore(std::unique_ptr<MdxPageStore> store,
                                               MdxOpenOptions options);
    ~MdxIndex();
    MdxIndex(const MdxIndex&) = delete;
    MdxIndex& operator=(const MdxIndex&) = delete;

    // Releases every tag and, when any page was written, rewrites the header's date, tag
    // count and blocks in use. The object is unusable afterwards.
    void close();

    const std::string& fileName() const { return store_->name(); }
    MdxPageStore& store() { return *store_; }
    std::size_t tagCount() const { return tags_.size(); }
    MdxTag& tagAt(std::size_t i) { return *tags_.at(i); }
    // Case-insensitive; nullptr when the file has no such tag.
    MdxTag* tagByName(std::string_view name);

    std::uint32_t pageSize() const { return header_.pageSize; }
    const std::vector<DbfFieldDef>& fields() const { return options_.fields; }
    // How the file was opened (sharing, locks, table name, fields).
    const MdxOpenOptions& options() const { return options_; }
    void setFields(std::vector<DbfFieldDef> fields) { options_.fields = std::move(fields); }

    // Reads the page at `block` (zero-filled past the end of the file). "Index file %s is
    // corrupted" unless the block lies after the header area and starts inside the file.
    // Pages once read are kept until the next look at the file finds it changed (see
    // refresh): the bytes returned stay valid until the next readPage or writePage.
    const std::vector<std::uint8_t>& readPage(std::uint32_t block);
    void writePage(std::uint32_t block, std::span<const std::uint8_t> page);
    // The next block at the end of the file; the cursor advances by a page.
    std::uint32_t allocatePage();
    // Pages of the file: a bound for every walk over its pointers.
    std::size_t pageLimit() const;

    // Creates (or replaces) a tag and builds it from the records `scan` visits (the
    // records the table shows, in physical order; `recordCount` only feeds `status`).
    // Refuses a 48th tag, a name over 10 characters, a key expression over 219 and a FOR
    // expression over 261 characters. When the build fails the tag table is restored.
    void addTag(const MdxTagDefinition& definition, const DbfRecordScan& scan,
                std::uint32_t recordCount = 0, const MdxStatus& status = {});
    // False when there is no such tag. Removing the last tag leaves the bare header.
    bool removeTag(std::string_view name);
    // Rebuilds every tag from the records `scan` visits (once per tag); the file is
    // compacted to its header area plus the new trees.
    void rebuild(const DbfRecordScan& scan, std::uint32_t recordCount = 0,
                 const MdxStatus& status = {});

    // Keeps every tag in step with record `record`: `before` is its image as last read
    // (empty for a newly appended record), `after` its image now. True when a tag changed.
    bool updateForRecord(std::uint32_t record, std::span<const std::uint8_t> before,
                         std::span<const std::uint8_t> after);
    // Removes the entry of record `record` whose key `image` gives from every tag that
    // holds it (an append taken back).
    void removeRecordKeys(std::uint32_t record, std::span<const std::uint8_t> image);

    // The note of a record change in progress (mdx_file_header.h), under the index-file
    // lock (mdx_index_repair.cpp): written before the record, cleared after its keys.
    // The record number the header area notes as last read (current under the lock).
    std::optional<std::uint32_t> notedChange() const { return decodeChangeNote(area_); }
    void noteChange(std::uint32_t record);
    void clearChangeNote();
    // Puts the entries of record `record` right in every tag after a change of it that was
    // interrupted, then clears the note: entries of the record that its image `image` does
    // not give are removed (all of them when `image` is empty: the table does not hold the
    // record), and a live record's key is entered when it has no entry (a unique tag
    // leaves it out when another record holds the key, as a write does).
    void repairRecord(std::uint32_t record, std::span<const std::uint8_t> image);

    // The index-file lock around a record append or write and around every change of
    // the tags, waited for as dbf_lock_wait.h says ("Can not Lock file %s"). Not
    // taken on a file opened exclusively. Taking it refreshes what other processes may
    // have changed (file replaced, file size, tag table, tag headers; see refresh()).
    void lock();
    void unlock();
    // Waits, as lock() does, until no process holds the index-file lock (a writer that is
    // changing the tags), without taking it.
    void waitForWriters();

    // What another process changed since this object last looked at the file.
    enum class Change { None, Pages, Tags };
    // Looks whether the file changed since the last look: one fstat when nothing did.
    // Otherwise the file the name stands for now is opened when another was renamed over
    // this one, and the tag table and tag headers are read again: tags that are still
    // there keep their objects (their cursors find their entry again at the next step),
    // new ones get objects, and those that are gone are dropped (a pointer to one is
    // then dangling: find tags again by name after a Change::Tags). `force` reads again
    // even when the stamp says nothing changed.
    Change refresh(bool force = false);
    // Whether the file may have changed since the last look (its stamp moved, or was too
    // recent to be trusted): a damaged page seen since then may be a page in the middle
    // of another process's work, worth reading again.
    bool mayHaveChanged() const;
    // Whether the last look at the file (see refresh) was at most `within` ago: a file
    // opened exclusively is always as last seen.
    bool lookedAtWithin(std::chrono::steady_clock::duration within) const {
        return !options_.shared || std::chrono::steady_clock::now() - lastLook_ <= within;
    }
    // How many times a look found another file renamed over this one and opened it.
    std::uint64_t replacementCount() const { return replacements_; }

  private:
    std::chrono::milliseconds lockPatience() const;
    [[noreturn]] void raiseLockHeld() const;
    MdxIndex(std::unique_ptr<MdxPageStore> store, MdxOpenOptions options);
    void load();
    Change reload();
    void lookedAt(const platform::FileStamp& stamp);
    void initialiseEmpty();
    void refreshSize();
    // Empties the page cache (the file changed under it, or was cut).
    void forgetPages();
    // The most pages kept; the cache is emptied when it is full.
    static constexpr std::size_t kCachedPages = 1024;
    void writeHeaderArea(bool clearEntries);
    void addTagLocked(const MdxTagDefinition& definition, const KeyExpression& expression,
                      const DbfRecordScan& scan, std::uint32_t recordCount,
                      const MdxStatus& status);
    bool removeTagLocked(std::string_view name);
    void rebuildLocked(const DbfRecordScan& scan, std::uint32_t recordCount,
                       const MdxStatus& status);
    void buildTag(MdxTag& tag, const DbfRecordScan& scan, std::uint32_t recordCount,
                  const MdxStatus& status);
    void writeEmptyRoot(MdxTag& tag);
    std::vector<MdxTagEntry> tagEntries() const;

    std::unique_ptr<MdxPageStore> store_;
    MdxOpenOptions options_;
    MdxFileHeader header_;
    std::vector<std::uint8_t> area_;
    std::vector<std::unique_ptr<MdxTag>> tags_;
    // Pages read since the file was last found changed, by block (see readPage).
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> pages_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t allocationCursor_ = 0;
    bool changed_ = false;
    bool open_ = false;
    int lockCount_ = 0;
    // The file's stamp when the header area and tag headers were last read, and whether
    // it can be trusted to move at the next change (see platform::FileStamp::mayMissNextWrite).
    platform::FileStamp seen_;
    bool seenTrusted_ = false;
    std::chrono::steady_clock::time_point lastLook_{};
    std::uint64_t replacements_ = 0;
    // Cursor places of tags that went missing, by name, for the tag of that name that
    // appears again (a tag being rebuilt is removed and created anew).
    std::vector<std::pair<std::string, MdxTag::Place>> lostPlaces_;
};

// The production index of a table: its path with ".mdx" in place of the last four
// characters ("SVOGVR.DBF" -> "SVOGVR.mdx").
std::string productionIndexPath(const std::string& tablePath);

// Today's date as the header stores it.
MdxDate mdxToday();

}  // namespace storage::mdx
