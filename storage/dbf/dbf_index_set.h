#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace storage {

// Calls `visit` with the number and image of every record that belongs in an index
// (live records, unless deleted ones are visible), in physical order.
using DbfRecordVisitor = std::function<void(std::uint32_t recordNumber, const char* record)>;
using DbfRecordScan = std::function<void(const DbfRecordVisitor& visit)>;

// The index files open on a table, as the table handler sees them. A handler without one
// works in natural (physical) order. Keys are computed from record images laid out as the
// table's DbfFieldDef list says.
//
// Around every append and replace the handler calls, in this order:
//   lockForWrite()  ->  [record written]  ->  recordAppended() or recordReplaced()
//   ->  unlockAfterWrite()  (also when the write failed)
// When recordAppended() fails, recordTakenBack() follows before the record is taken back;
// when recordReplaced() fails, recordReplaced() with the images swapped puts the old keys
// back before the record's old image is written back.
// Under the lock, before the record is written, noteChange() notes the record's number
// in the index files, and clearChangeNote() clears it once the keys are in. A note that
// lockForWrite() finds (notedChanges()) was left by a writer that died in between: the
// handler gives that record's image as the table holds it now to repairRecord() first.
class DbfIndexSet {
  public:
    virtual ~DbfIndexSet() = default;

    // Locks every open index file (bounded retries); raises "Can not Lock file %s" or
    // "Could not lock indexes for Table %s" after releasing what it had locked.
    virtual void lockForWrite() = 0;
    virtual void unlockAfterWrite() noexcept = 0;
    // Adds the keys of a new record; the current tag is then placed on it.
    virtual void recordAppended(std::uint32_t recordNumber, const char* record) = 0;
    // Updates the keys that differ between the before-image and the new image.
    virtual void recordReplaced(std::uint32_t recordNumber, const char* before,
                                const char* after) = 0;
    // Removes every entry of a new record whose keys could not all be written (the
    // append is being taken back), wherever recordAppended() got to.
    virtual void recordTakenBack(std::uint32_t recordNumber, const char* record) = 0;
    // The records whose change a writer noted and did not finish, as the files were last
    // read (current under the lock); empty for index files that keep no such note.
    virtual std::vector<std::uint32_t> notedChanges() const { return {}; }
    virtual void noteChange(std::uint32_t /*recordNumber*/) {}
    virtual void clearChangeNote() {}
    // Puts the entries of a noted record right in every file that notes it, and clears the
    // note there: `record` is its image now, nullptr when the table does not hold it.
    virtual void repairRecord(std::uint32_t /*recordNumber*/, const char* /*record*/) {}
    // Pack and zap replace the index files as they replace the table, by renames of
    // complete new files (dbf_pack.cpp):
    // Writes, beside every open index file, a complete new file with the same tags over
    // the records `scan` visits, under a work name made from `workStem` ("<stem>.mdx" for
    // the table's production index, "<stem>-N.mdx" for others). Nothing is replaced yet.
    virtual void prepareRebuild(const DbfRecordScan& scan, const std::string& workStem) = 0;
    // Renames every prepared file over its index file and opens it in its place; the
    // current tag stays current (by name).
    virtual void commitRebuild() = 0;
    // Before the table is replaced, where the file system renames no open file: whether
    // every index file that commitRebuild will replace may be replaced now (no other
    // program holds it open); raises the rename error otherwise, the files as they were.
    virtual void checkRebuildReplaceable() {}
    // Removes the prepared files (the table was not replaced). Never throws.
    virtual void abandonRebuild() noexcept = 0;
    virtual void flush() = 0;

    // Navigation in the order of the current tag. When no tag is current the handler
    // uses physical order and does not call the rest. Each returns a record number, or 0
    // when the order has no further entry in that direction.
    virtual bool hasCurrentTag() const = 0;
    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    virtual std::uint32_t next() = 0;
    virtual std::uint32_t prior() = 0;
    // Raises the corruption error of the current tag's file, naming the file and the
    // page, for an entry whose record number the table does not have.
    [[noreturn]] virtual void raiseRecordOutside(std::uint32_t recordNumber) const = 0;
    // Places the current tag on the entry of this record (its image gives the key); the
    // handler calls it after going to a record by number, so that next / prior go on
    // from there.
    virtual void placeOn(std::uint32_t recordNumber, const char* record) = 0;
    // Counts the times the index files were found changed by another process; when it
    // moves, the handler checks whether its table file was replaced as well.
    virtual std::uint64_t changeCount() const { return 0; }
    // Counts the times an index file was found replaced by another file of its name
    // (renamed over it) and opened anew in its place.
    virtual std::uint64_t replacementCount() const { return 0; }
    // Looks at every open index file now; a file renamed over one is opened in its place.
    virtual void refreshAll() {}
};

}  // namespace storage
