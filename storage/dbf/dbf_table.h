#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_lock_protocol.h"
#include "storage/dbf/dbf_read_ahead.h"
#include "storage/dbf/dbf_record_file.h"

namespace storage {

// Targets of go() other than a record number.
enum DbfGoTarget : std::int32_t {
    kDbfGoCurrent = -5,
    kDbfGoBottom = -4,
    kDbfGoTop = -3,
    kDbfGoPrevious = -2,
    kDbfGoNext = -1,
};

// What the engine is doing with the table; while an index is built, filters are not
// applied and the dataset adapter reports "Table is busy building an index".
enum class DbfEngineState { Normal, BuildingIndex };

// The table proper, in physical record order: header and field layout, the current
// record and its before-image, going to a record, appending and replacing records, the
// header refresh (which makes other programs' appends visible) and rewrite, and the lock
// conventions of the table's lock protocol. The bytes are those of a DbfRecordFile the
// table owns: a file of the shared folder, or a file image in memory.
class DbfTable final {
  public:
    // The table file `name` (a DbfDiskFile); ".DBF" is added to a name without extension.
    DbfTable(const std::string& name, bool shared, bool readWrite,
             DbfLockProtocol protocol = DbfLockProtocol::Default);
    explicit DbfTable(std::unique_ptr<DbfRecordFile> file,
                      DbfLockProtocol protocol = DbfLockProtocol::Default);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    DbfRecordFile& file() { return *file_; }
    const DbfRecordFile& file() const { return *file_; }
    const std::string& fileName() const { return file_->fileName(); }
    bool shared() const { return file_->shared(); }
    bool readWrite() const { return file_->readWrite(); }
    bool isOpen() const { return file_->isOpen(); }
    int lockCount() const { return file_->lockCount(); }

    // Reads and checks header and descriptors. `key` is for enciphered tables, whose
    // cipher this engine does not carry: they are refused.
    void open(const std::string& key = {});
    // Writes a pending header (after a refresh) and closes. Never throws.
    void close() noexcept;
    // The same, raising what the header write met once the file is closed.
    void closeReporting();

    const DbfTableLayout& layout() const { return layout_; }
    const std::vector<DbfFieldDef>& fields() const { return layout_.fields; }
    std::uint8_t version() const { return layout_.version; }
    std::uint32_t recordCount() const { return recordCount_; }
    std::uint32_t headerLength() const { return layout_.headerLength; }
    std::uint32_t recordLength() const { return layout_.recordLength; }
    std::size_t fieldCount() const { return layout_.fields.size(); }
    std::uint8_t tableFlags() const { return flags_; }
    // Sets the flag byte written with the next header rewrite (marks the header pending).
    void setTableFlags(std::uint8_t flags);
    std::uint8_t languageDriver() const { return header_[29]; }
    const std::array<std::uint8_t, kDbfHeaderSize>& headerBytes() const { return header_; }
    bool hasMemo() const { return hasMemoFile(layout_.version, flags_); }

    std::uint32_t recordNumber() const { return current_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Goes to a record number (from 1) or to one of the DbfGoTarget codes, physical order.
    // Count + 1 sets end-of-file; anything further is "Record number %d is not in table %s".
    void go(std::int32_t target);

    // The current record image (record length bytes, then 0x1A). The dataset adapter may
    // point the engine at a buffer of its own; nullptr returns to the engine's buffer.
    // Handing out the buffer for writing first keeps the before-image (see below).
    char* recordBuffer() {
        if (beforeDeferred_) {
            keepBeforeImage();
        }
        return buffer_;
    }
    const char* recordBuffer() const { return buffer_; }
    void setRecordBuffer(char* external);
    // The current record as last read or written; index maintenance compares it with the
    // current record image to find changed keys.
    // (A record just read into the engine's own buffer is its own before-image until the
    // buffer is first handed out for writing; scans thereby copy each record once.)
    const char* beforeImage() const { return beforeDeferred_ ? buffer_ : before_.data(); }

    // Current buffer -> new record at the end (under the header lock).
    void append();
    // Current buffer -> record n; n outside 1..count appends instead.
    void replace(std::int32_t n);
    bool isDeleted() const { return buffer_[0] != ' '; }

    // Re-reads the header and the record count of a shared table. When the table's name
    // stands for another file by now (see reopenIfRenamed), that file is opened first.
    // The count is the number of whole records the file holds: on a local disk from the
    // size one fstat tells, on a share from the size as reads at the end find it (never
    // from cached attributes alone, see platform::OsFile::size), so that an append under
    // the header lock always takes the next free number. The header's own count is
    // checked against it: a header that claims more records than the file holds is not
    // believed. The 32 header bytes are read again only when the file's stamp (identity,
    // size, modification and change time) moved since they were last read, or could not be
    // trusted then to move at the next write (platform::FileStamp::mayMissNextWrite: too
    // recent, or a share whose stamps lag), the rule of the index files' page cache.
    // Every writer of the header, ours or other dBase software, writes to the file, and
    // a write moves the modification time; a rename over the file changes its identity.
    void refreshHeader();
    void rewriteHeader();
    // The header's record count made that of the records the file holds, under the header
    // lock, where an append's writer died between its record and the header (the handler
    // calls it for the record that writer noted). Nothing when the lock does not come.
    void settleRecordCount();
    // When another program renamed a new table over this one (an import, a restructure),
    // the name stands for another file than the one open here: opens that file by name
    // in place of this one (no current record afterwards) and returns true. Only a shared
    // table without a lock held is reopened; a table of another layout is refused
    // ("Table %s was replaced by a table of another layout") and this one stays open.
    bool reopenIfRenamed();
    // Flushes the table file's system buffers.
    void flush();

    bool lockRecord(std::uint32_t n);
    bool lockHeader();
    // Header lock with a bounded retry (appends); false when it never came.
    bool lockHeaderWithRetry();
    bool lockFile();
    bool lockWhole();
    void unlockTable();

    bool autoFlush() const { return autoFlush_; }
    void setAutoFlush(bool on) { autoFlush_ = on; }
    std::uint32_t userNumber() const { return userNumber_; }
    void setUserNumber(std::uint32_t user) { userNumber_ = user; }
    DbfLockProtocol lockProtocol() const { return protocol_; }
    DbfEngineState engineState() const { return state_; }
    void setEngineState(DbfEngineState state) { state_ = state; }

    // Field-changed flags (one per field, from 0) and the record-changed flag.
    bool fieldChanged(std::size_t index) const { return fieldChanged_[index] != 0; }
    bool recordChanged() const { return recordChanged_; }
    void markFieldChanged(std::size_t index);
    void clearChangedFlags();

    // What the handler above the table adds to it:
    // - the read-ahead window: record reads are taken from it where it may, and record
    //   writes keep it in step (nullptr: none);
    void setReadAhead(DbfReadAhead* window) { readAhead_ = window; }
    // - whether an index file is open on the table (moves the record lock bytes);
    void setIndexFilesOpen(bool open) { indexFilesOpen_ = open; }
    // - what follows when reopenIfRenamed() opened another file under the table's name.
    void setReplacedHook(std::function<void()> hook) { replacedHook_ = std::move(hook); }

    // Reads record n into `into` ("Error on Read of file %s" when it is not all there),
    // through the read-ahead window or else the file's mapping where it may
    // (DbfDiskFile::readMapped), without moving the current record.
    void readRecordAt(std::uint32_t n, char* into);
    // Writes record n from `from`, followed by 0x1A when `withEndMark`.
    void writeRecordAt(std::uint32_t n, const char* from, bool withEndMark);

    // The file part of append / replace, without the before-image update: the handler
    // puts index maintenance between these and finishWrite() (which flushes the table
    // file alone with auto-flush on). A record or header write that fails takes the
    // record back before the error goes on (see dbf_table_take_back.cpp): an append
    // leaves the file as it was, a replace puts the before-image back.
    void writeAppended();
    // Returns false when it appended instead.
    bool writeReplaced(std::int32_t n);
    void finishWrite();
    // The header lock an append takes ("Can not Lock file %s" when it never comes). The
    // handler holds it from before writeAppended() until the record's keys are written,
    // so that no other append can follow the record while it may still be taken back.
    void lockHeaderForAppend();
    // Takes back the record the last writeAppended() added, the header lock held since:
    // the file cut back to its old size and end mark, the count and the current record
    // as before. Where the cut fails (or `cut` is false: some of its keys may still be in
    // the index files) the record is marked deleted instead. Returns whether the record
    // is gone or hidden; never throws.
    bool takeBackAppended(bool cut) noexcept;
    // Writes `image` back over record n (a replace whose keys could not follow); false
    // when that write failed too. Never throws.
    bool putBackRecord(std::uint32_t n, const char* image) noexcept;

    void setPosition(std::uint32_t n, bool eof, bool bof);
    void setRecordCount(std::uint32_t count) { recordCount_ = count; }
    [[noreturn]] void raiseRecordNumber(std::int64_t n) const;
    // Re-reads header and count after the file under the table's name was replaced.
    void reloadAfterReplace();

  private:
    std::unique_ptr<DbfRecordFile> file_;
    DbfReadAhead* readAhead_ = nullptr;
    bool indexFilesOpen_ = false;
    std::function<void()> replacedHook_;
    std::uint64_t recordOffset(std::uint32_t n) const;
    void readHead();
    bool lockTableRange(std::uint64_t offset, std::uint64_t length);
    void keepBeforeImage();
    // What an append changes besides the file, to be put back when it fails.
    struct AppendStart {
        std::uint32_t number = 0;
        std::uint32_t current = 0;
        bool eof = false;
        bool bof = false;
    };
    AppendStart appendStart(std::uint32_t number) const;
    bool cutBack(const AppendStart& start) noexcept;
    AppendStart lastAppend_;

    DbfLockProtocol protocol_;
    DbfTableLayout layout_;
    std::array<std::uint8_t, kDbfHeaderSize> header_{};
    std::uint8_t flags_ = 0;
    std::uint32_t recordCount_ = 0;
    std::uint32_t current_ = 0;
    bool eof_ = false;
    bool bof_ = true;
    std::vector<char> own_;
    std::vector<char> before_;
    char* buffer_ = nullptr;
    bool beforeDeferred_ = false;  // before_ not copied yet: the buffer is unchanged
    std::vector<char> fieldChanged_;
    bool recordChanged_ = false;
    bool headerPending_ = false;
    bool wholeLocked_ = false;  // file lock or whole-file lock held: the table is ours
    std::uint64_t tableLockOffset_ = 0;
    std::uint64_t tableLockLength_ = 0;
    std::int64_t changeSeen_ = 0;  // the file's change time at the last header refresh
    // The file's stamp when header_ was last read from it, and whether that stamp was old
    // enough to be trusted to move at the next write (see refreshHeader).
    platform::FileStamp headerStamp_;
    bool headerTrusted_ = false;
    bool autoFlush_ = false;
    std::uint32_t userNumber_ = 0;
    DbfEngineState state_ = DbfEngineState::Normal;
};

}  // namespace storage
