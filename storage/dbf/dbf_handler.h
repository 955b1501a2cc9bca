#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/dbf/dbf_field_codec.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/dbf/dbf_read_ahead.h"
#include "storage/dbf/dbf_table.h"
#include "storage/platform/large_pages.h"
#include "storage/platform/os_file.h"

namespace storage {

// Progress of long work (the pack copy, index builds), for the adapter's status event.
enum class DbfStatusKind { Start, Progress, End };
using DbfStatusCallback =
    std::function<void(DbfStatusKind kind, std::uint32_t position, std::uint32_t total)>;

// A record filter of the layer above: true when the record may be seen.
using DbfRecordFilter = std::function<bool(std::uint32_t recordNumber, const char* record)>;

// Called by DbfHandler::scanInOrder with a visible record, its place in the current order
// (from 0) and its image (valid during the call).
using DbfOrderedVisitor =
    std::function<void(std::uint32_t place, std::uint32_t recordNumber, const char* record)>;

// The table engine's parts, each owning the next:
//
//   DbfHandler      order and visibility, field accessors, index maintenance, pack, zap
//     |- DbfIndexSet    the index files (MdxIndexSet), when the table has them
//     |- DbfReadAhead   the window of natural-order reading
//     `- DbfTable       header, layout, current record and before-image, go, append,
//        |              replace, header refresh, locks of the lock protocol
//        `- DbfRecordFile   the bytes: DbfDiskFile (a file of the shared folder, mapped
//                           reads, registered in DbfFileRegistry) or DbfMemoryFile
//
//   dbf_field_codec.h   the field codec: pure functions over a record image
//
// A table with its order and visibility: natural order or the current tag of the index
// files (through DbfIndexSet), deleted records hidden unless use-deleted is on, the
// read-ahead buffer of natural-order reading, and the maintenance operations pack and
// zap. go() and skip() move over visible records only. The table's own state and
// operations are reached through forwarding accessors, or through table(); a handler
// also stands for its table where a DbfTable is asked for.
class DbfHandler {
  public:
    // The table file `name` (".DBF" added to a name without extension).
    DbfHandler(const std::string& name, bool shared, bool readWrite,
               DbfLockProtocol protocol = DbfLockProtocol::Default);
    // The table in `file` (a file image in memory, for instance).
    explicit DbfHandler(std::unique_ptr<DbfRecordFile> file,
                        DbfLockProtocol protocol = DbfLockProtocol::Default);
    ~DbfHandler();
    DbfHandler(const DbfHandler&) = delete;
    DbfHandler& operator=(const DbfHandler&) = delete;

    DbfTable& table() { return table_; }
    const DbfTable& table() const { return table_; }
    operator DbfTable&() { return table_; }
    operator const DbfTable&() const { return table_; }

    // Opens the table (read-ahead off until natural order is selected).
    void open(const std::string& key = {});
    void close() noexcept { table_.close(); }
    // The table closed, raising what its header write met (DbfTable::closeReporting).
    void closeReporting() { table_.closeReporting(); }

    // The table's state and operations, as DbfTable describes them.
    DbfRecordFile& file() { return table_.file(); }
    const DbfRecordFile& file() const { return table_.file(); }
    const std::string& fileName() const { return table_.fileName(); }
    bool shared() const { return table_.shared(); }
    bool readWrite() const { return table_.readWrite(); }
    bool isOpen() const { return table_.isOpen(); }
    int lockCount() const { return table_.lockCount(); }
    const DbfTableLayout& layout() const { return table_.layout(); }
    const std::vector<DbfFieldDef>& fields() const { return table_.fields(); }
    std::uint8_t version() const { return table_.version(); }
    std::uint32_t recordCount() const { return table_.recordCount(); }
    std::uint32_t headerLength() const { return table_.headerLength(); }
    std::uint32_t recordLength() const { return table_.recordLength(); }
    std::size_t fieldCount() const { return table_.fieldCount(); }
    std::uint8_t tableFlags() const { return table_.tableFlags(); }
    void setTableFlags(std::uint8_t flags) { table_.setTableFlags(flags); }
    std::uint8_t languageDriver() const { return table_.languageDriver(); }
    const std::array<std::uint8_t, kDbfHeaderSize>& headerBytes() const {
        return table_.headerBytes();
    }
    bool hasMemo() const { return table_.hasMemo(); }
    std::uint32_t recordNumber() const { return table_.recordNumber(); }
    bool eof() const { return table_.eof(); }
    bool bof() const { return table_.bof(); }
    char* recordBuffer() { return table_.recordBuffer(); }
    const char* recordBuffer() const { return std::as_const(table_).recordBuffer(); }
    void setRecordBuffer(char* external) { table_.setRecordBuffer(external); }
    const char* beforeImage() const { return table_.beforeImage(); }
    bool isDeleted() const { return table_.isDeleted(); }
    void refreshHeader() { table_.refreshHeader(); }
    void rewriteHeader() { table_.rewriteHeader(); }
    bool lockRecord(std::uint32_t n) { return table_.lockRecord(n); }
    bool lockHeader() { return table_.lockHeader(); }
    bool lockFile() { return table_.lockFile(); }
    bool lockWhole() { return table_.lockWhole(); }
    void unlockTable() { table_.unlockTable(); }
    bool autoFlush() const { return table_.autoFlush(); }
    void setAutoFlush(bool on) { table_.setAutoFlush(on); }
    std::uint32_t userNumber() const { return table_.userNumber(); }
    void setUserNumber(std::uint32_t user) { table_.setUserNumber(user); }
    DbfLockProtocol lockProtocol() const { return table_.lockProtocol(); }
    DbfEngineState engineState() const { return table_.engineState(); }
    void setEngineState(DbfEngineState state) { table_.setEngineState(state); }
    bool fieldChanged(std::size_t index) const { return table_.fieldChanged(index); }
    bool recordChanged() const { return table_.recordChanged(); }
    void markFieldChanged(std::size_t index) { table_.markFieldChanged(index); }
    void clearChangedFlags() { table_.clearChangedFlags(); }

    // The index files of the table; nullptr: natural order only.
    void setIndexSet(std::unique_ptr<DbfIndexSet> indexSet);
    DbfIndexSet* indexSet() const { return indexSet_.get(); }

    bool useDeleted() const { return useDeleted_; }
    void setUseDeleted(bool on) { useDeleted_ = on; }
    void setRecordFilter(DbfRecordFilter filter) { filter_ = std::move(filter); }
    void setStatusCallback(DbfStatusCallback callback) { status_ = std::move(callback); }

    // Whether the current record image may be seen (deletion flag, record filter).
    bool isVisible() const;

    // Goes to a record number (read whether visible or not) or, for the DbfGoTarget
    // codes, to the nearest visible record in the direction of travel (top and current
    // go on forward, bottom backward) in the current order.
    void go(std::int32_t target);
    // n = 0 re-reads the current record; otherwise |n| steps forward or back, stopping at
    // end-of-file or beginning-of-file.
    void skip(std::int32_t n);
    // Goes to record n reading it from the file itself, past the read-ahead buffer (whose
    // copy of the record is brought up to date): what a change of the record starts from,
    // so that it never writes back an older image over another program's change.
    void reread(std::uint32_t n);
    // Reads record n into a buffer of the caller's own without moving the current record
    // (through the read-ahead buffer when it is on): "Error on Read of file %s" when the
    // file does not hold it whole.
    void readRecordInto(std::uint32_t n, char* into) { table_.readRecordAt(n, into); }

    // Checks a record number that the current tag gave (1 to the record count, counted
    // again when beyond it): any other number means the index is damaged, reported by
    // the index set as a corruption of its file. False when counting again found the
    // table replaced (and the index files with it): the number came from the files as
    // they were, and the caller takes its step again in the new ones.
    bool checkIndexedRecord(std::uint32_t n);
    // How many times the table's name was found standing for a new file (renamed over the
    // one open here) and that file was opened: record numbers taken before are the old
    // file's.
    std::uint64_t tableReplacementCount() const { return tableReplacements_; }

    // Fields of the current record image, numbered from 1 in descriptor order, read and
    // written through the field codec (dbf_field_codec.h, which says what each does).
    std::size_t fieldNumber(std::string_view name) const { return findDbfField(fields(), name); }
    // As fieldNumber, but "There is no field name %s" when absent.
    std::size_t requireField(std::string_view name) const;
    // "There is no field name %s" for a number outside 1..fieldCount.
    const DbfFieldDef& field(std::size_t number) const {
        if (number - 1 < fieldCount()) {
            return fields()[number - 1];
        }
        raiseNoField(number);
    }
    std::string_view rawText(std::size_t number) const;
    std::string text(std::size_t number) const { return std::string(textView(number)); }
    // As text(), as a view into the current record image (valid until it changes).
    std::string_view textView(std::size_t number) const {
        return dbfFieldText(recordBuffer(), field(number));
    }
    double number(std::size_t number) const;
    std::optional<DbfDate> date(std::size_t number) const;
    bool logical(std::size_t number) const;
    // The setters mark the field changed.
    void setText(std::size_t number, std::string_view text);
    void setNumber(std::size_t number, double value);
    void setDate(std::size_t number, const std::optional<DbfDate>& date);
    void setLogical(std::size_t number, bool value);
    // Blanks the current record image (blankDbfRecord); every field counts as changed.
    void blankRecord();
    // Marks the current record deleted / live and writes it (nothing when already so).
    void markDeleted();
    void recall();

    // Natural order: switches the read-ahead buffer on (when allowed).
    void selectNaturalOrder();
    bool readAheadOn() const { return readAheadOn_; }
    void setReadAhead(bool on);
    void setReadAheadAllowed(bool allowed);

    // DbfTable's, with index maintenance when index files are open.
    void append();
    void replace(std::int32_t n);
    // The table file's and the index files' system buffers.
    void flush();
    // DbfTable's; when another file was opened the read-ahead buffer is emptied and, in
    // the order of a tag, the index files are opened anew with it (they are replaced
    // together: dbf_replaced_files.cpp).
    bool reopenIfRenamed() { return table_.reopenIfRenamed(); }

    // The records in physical order, for index builds and checks: live ones (and deleted
    // ones too with use-deleted or `withDeleted`), read through the read-ahead buffer
    // without moving the current record. The count is taken when the scan runs.
    DbfRecordScan recordScan(bool withDeleted);
    // Every visible record once, read in physical order in large blocks, each with its
    // place in the current order (natural order: among the visible records), for a reader
    // that wants the whole table in order: the order comes from the current tag's entries
    // alone, the records from sequential reads, so nothing is read twice or out of place.
    // Places of records that are not visible stay unused. Returns how many places the
    // order has (every visited place is below it). The current record does not move, but
    // the tag's position does: the caller goes to a record afterwards (dbf_ordered_scan.cpp).
    std::uint32_t scanInOrder(const DbfOrderedVisitor& visit);

    // Removes deleted records for good. Exclusive tables of a folder only ("%s requires
    // full access to file %s" with "Pack"). The packed copy replaces the table by an atomic rename,
    // new index files replace the open ones the same way.
    void pack();
    // Removes every record. Exclusive tables only ("... with "Zap"). Done as a pack that
    // keeps no record, so that it is as safe against a crash.
    void zap();

  private:
    // What follows the table's reopening of another file under its name.
    void tableReplaced();
    // Gives the table the read-ahead window while it is on.
    void attachReadAhead();
    // The record and its keys, or neither (dbf_table_take_back.cpp): a failure to write
    // the keys takes the record back, the keys already written out first.
    void appendWithKeys();
    void replaceWithKeys(std::uint32_t n);
    // A change whose record and keys were all put back needs no note; a failure to clear
    // it costs the next writer a repair that finds nothing to do.
    void forgetChangeNote() noexcept;
    // The records whose change a writer left unfinished (killed between the record and its
    // keys), put right in every tag from their images as the table holds them now; under
    // the index locks (dbf_index_set.h). At the opening of index files for writing the
    // locks are taken for it when a note is seen.
    void repairInterruptedChanges();
    void repairAtOpen();
    // Flushes the index files too when the table flushes after each write.
    void flushIndexAfterWrite();
    DbfFieldSite fieldSite() const { return {fileName(), recordNumber(), version()}; }
    [[noreturn]] void raiseNoField(std::size_t number) const;
    // Sets the deletion flag of the current record to `flag` and writes it when it changes.
    void setDeletionFlag(char flag);
    bool ordered() const { return indexSet_ && indexSet_->hasCurrentTag(); }
    // One step in the current order; false at the end in that direction.
    bool step(std::int32_t code);
    // The index set's step alone: the record number it gives (0 at the end).
    std::uint32_t indexedStep(std::int32_t code);
    void blankIfOutside();
    void report(DbfStatusKind kind, std::uint32_t position, std::uint32_t total) const;
    // Pack (keepLive) and zap (keep nothing): the table and its index files replaced by
    // complete new files (dbf_pack.cpp).
    void replaceByCopy(const char* operation, bool keepLive);
    void copyRecords(platform::OsFile& copy, bool keepLive);
    DbfRecordScan keptRecordScan(bool keepLive);
    bool lockWholeWithRetry();
    void followIndexChanges();
    // The place of each record number in the current tag's order, from 1 (0: no entry);
    // empty when the files were replaced during the walk.
    using Places = std::vector<std::uint32_t, platform::LargePageAllocator<std::uint32_t>>;
    Places tagPlaces(std::uint32_t& placeCount);

    DbfTable table_;
    std::unique_ptr<DbfIndexSet> indexSet_;
    bool useDeleted_ = false;
    DbfRecordFilter filter_;
    DbfStatusCallback status_;
    DbfReadAhead readAhead_;
    bool readAheadAllowed_ = true;
    bool readAheadOn_ = false;
    std::uint64_t indexChanges_ = 0;  // the index set's changeCount() when last looked at
    // Files replaced by other programs (dbf_replaced_files.cpp): the times the table file
    // was, and the index set's replacementCount() when the table last caught up with it.
    std::uint64_t tableReplacements_ = 0;
    std::uint64_t indexReplacementsSeen_ = 0;
};

}  // namespace storage
