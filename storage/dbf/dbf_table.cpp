/*
 * Implements the table over the DbfRecordFile it owns. open() reads and checks the header and
 * field descriptors, then sets up the engine's record buffer, a before-image copy of the same size
 * and one change flag per field. go() walks physical record numbers and calls refreshHeader()
 * whenever the cached count may be stale, so other programs' appends become visible.
 * refreshHeader() may in turn reopen the file through reopenIfRenamed() when a new table was
 * renamed over it. Appends and replaces write the record, then stamp and rewrite the header; while
 * the whole table is locked that rewrite waits for unlockTable() to drop the last lock.
 */
#include "storage/dbf/dbf_table.h"

#include <algorithm>
#include <cstring>

#include "storage/dbf/dbf_disk_file.h"
#include "storage/dbf/dbf_errors.h"
#include "storage/dbf/dbf_lock_wait.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_path.h"

namespace storage {

DbfTable::DbfTable(const std::string& name, bool shared, bool readWrite, DbfLockProtocol protocol)
    : DbfTable(std::make_unique<DbfDiskFile>(platform::withDefaultExtension(name, ".DBF"), shared,
                                             readWrite),
               protocol) {}

DbfTable::DbfTable(std::unique_ptr<DbfRecordFile> file, DbfLockProtocol protocol)
    : file_(std::move(file)), protocol_(protocol) {}

DbfTable::~DbfTable() {
    close();
}

void DbfTable::open(const std::string& key) {
    file_->openFile();
    // Any failure after openFile(), including a refused enciphered table, closes the file before
    // the error goes on, so a failed open leaves nothing open.
    try {
        readHead();
        if (layout_.encrypted) {
            DbfErrorContext context;
            context.file = fileName();
            // With no key the enciphered table raises the no-password message; with any key it
            // raises the invalid-password message, since no cipher is carried here.
            if (key.empty()) {
                throw DbfEncryptionError(DbfErrorKind::Argument,
                                         formatMessage(dbf::kNoPassword, {fileName()}), context);
            }
            context.detail = "enciphered tables are not supported";
            throw DbfEncryptionError(DbfErrorKind::Argument,
                                     formatMessage(dbf::kInvalidPassword, {fileName()}), context);
        }
        // A key given for a table that is not enciphered is refused as well.
        if (!key.empty()) {
            DbfErrorContext context;
            context.file = fileName();
            throw DbfEncryptionError(DbfErrorKind::Argument,
                                     formatMessage(dbf::kUnexpectedPassword, {fileName()}),
                                     context);
        }
    } catch (...) {
        file_->closeFile();
        throw;
    }
    // The buffer is blank-filled with one byte more than a record, and that last byte holds the
    // end mark: recordLength 50 gives 51 bytes, with 0x1A at index 50.
    own_.assign(layout_.recordLength + 1, ' ');
    own_.back() = static_cast<char>(kDbfEndOfFile);
    // before_ has the same size, so the recordLength copies into it always fit.
    before_ = own_;
    buffer_ = own_.data();
    beforeDeferred_ = false;
    fieldChanged_.assign(layout_.fields.size(), 0);
    recordChanged_ = false;
    headerPending_ = false;
    // No current record yet: position 0, bof set, eof clear.
    current_ = 0;
    eof_ = false;
    bof_ = true;
}

void DbfTable::readHead() {
    std::uint8_t head[kDbfHeaderSize];
    const std::size_t got = file_->readBytes(0, head, sizeof head);
    // The header is decoded from the bytes actually read, which may be fewer than kDbfHeaderSize.
    DbfTableLayout layout = decodeDbfHeader(std::span(head, got), fileName());
    std::vector<std::uint8_t> area(descriptorAreaLength(layout));
    const std::size_t areaGot = file_->readBytes(kDbfHeaderSize, area.data(), area.size());
    decodeDbfDescriptors(layout, std::span(area.data(), areaGot), fileName());
    layout_ = std::move(layout);
    header_ = layout_.header;
    headerTrusted_ = false;  // the next refresh reads the header and takes its stamp
    flags_ = layout_.flags;
    // The count comes from the file size, not from the count stated in the header.
    recordCount_ = recordCountFromSize(file_->fileSize(), layout_);
}

void DbfTable::reloadAfterReplace() {
    file_->openFile();
    readHead();
    // The new file's record numbers need not match the old one's, so no record is current
    // afterwards.
    current_ = 0;
    eof_ = false;
    bof_ = true;
}

void DbfTable::close() noexcept {
    try {
        closeReporting();
    } catch (...) {
        // closed all the same; the count is recomputed from the file size by every reader
    }
}

void DbfTable::closeReporting() {
    if (!isOpen()) {
        return;
    }
    try {
        if (headerPending_ && readWrite()) {
            // rewriteHeader() does nothing while wholeLocked_ is set; the file is being closed, so
            // the pending header is written now instead of being postponed.
            wholeLocked_ = false;
            refreshHeader();
            rewriteHeader();
        }
    } catch (...) {
        // The file is closed whether or not the header write succeeded.
        file_->closeFile();
        throw;
    }
    file_->closeFile();
}

void DbfTable::setTableFlags(std::uint8_t flags) {
    flags_ = flags;
    headerPending_ = true;
}

void DbfTable::setRecordBuffer(char* external) {
    if (beforeDeferred_) {
        keepBeforeImage();
    }
    buffer_ = external ? external : own_.data();
}

// Record numbers start at 1, so n must be at least 1. Example: headerLength 98, recordLength 50, n
// 3 gives 98 + 2 * 50 = 198.
std::uint64_t DbfTable::recordOffset(std::uint32_t n) const {
    return layout_.headerLength + static_cast<std::uint64_t>(n - 1) * layout_.recordLength;
}

void DbfTable::raiseRecordNumber(std::int64_t n) const {
    DbfErrorContext context;
    context.file = fileName();
    // A number of zero or below goes into the context as record 0; the message still shows n as
    // given.
    context.record = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    throw DbfError(DbfErrorKind::Argument,
                   formatMessage(dbf::kRecordNotInTable, {std::to_string(n), fileName()}),
                   std::move(context));
}

void DbfTable::readRecordAt(std::uint32_t n, char* into) {
    // The read-ahead window answers first; only when it cannot does the read go to the file.
    if (readAhead_ && readAhead_->read(*file_, n, into)) {
        return;
    }
    // A short read means the record is not all in the file and is reported as corruption.
    if (file_->readMapped(recordOffset(n), into, layout_.recordLength) != layout_.recordLength) {
        DbfErrorContext context;
        context.file = fileName();
        context.offset = recordOffset(n);
        context.record = n;
        throw DbfError(DbfErrorKind::Corrupt, formatMessage(dbf::kReadFailed, {fileName()}),
                       context);
    }
}

void DbfTable::writeRecordAt(std::uint32_t n, const char* from, bool withEndMark) {
    if (withEndMark) {
        // the record and the end mark in one write (buffer_ has room for the mark)
        std::vector<char> image(from, from + layout_.recordLength);
        image.push_back(static_cast<char>(kDbfEndOfFile));
        // One write carries both the record and the end mark after it.
        file_->writeBytes(recordOffset(n), image.data(), image.size());
    } else {
        file_->writeBytes(recordOffset(n), from, layout_.recordLength);
    }
    if (readAhead_) {
        // The window is told of the write so later reads from it see the new bytes.
        readAhead_->written(n, from);
    }
}

void DbfTable::setPosition(std::uint32_t n, bool eof, bool bof) {
    current_ = n;
    eof_ = eof;
    bof_ = bof;
}

void DbfTable::go(std::int32_t target) {
    // An empty count is checked once more against the file before go() reports an empty table,
    // with both eof and bof set.
    if (recordCount_ == 0) {
        refreshHeader();
        if (recordCount_ == 0) {
            eof_ = true;
            bof_ = true;
            return;
        }
    }
    std::int64_t n = 0;
    switch (target) {
        case kDbfGoCurrent:
            n = current_;
            break;
        case kDbfGoBottom:
            // the last record is the one the file ends with now: other programs may have
            // appended since the count was taken (refreshHeader is one fstat)
            refreshHeader();
            if (recordCount_ == 0) {
                eof_ = true;
                bof_ = true;
                return;
            }
            n = recordCount_;
            break;
        case kDbfGoTop:
            n = 1;
            break;
        case kDbfGoPrevious:
            // At record 1 or with no current record, Previous only sets bof and stays where it is.
            if (current_ <= 1) {
                bof_ = true;
                return;
            }
            n = static_cast<std::int64_t>(current_) - 1;
            break;
        case kDbfGoNext:
            // Next may land on count + 1, which the check below turns into eof.
            n = static_cast<std::int64_t>(current_) + 1;
            break;
        default:
            // A negative code other than the five targets, or 0, is not a record number and
            // raises.
            if (target <= 0) {
                raiseRecordNumber(target);
            }
            n = target;
    }
    if (n <= 0) {
        raiseRecordNumber(n);
    }
    // Example: count 10 and n 11; after the refresh the count is still 10, so eof is set and
    // current_ is left alone. With n 12 it raises, and if the refresh found 12 records, record 11
    // is read.
    if (n > recordCount_) {
        refreshHeader();
        if (n == static_cast<std::int64_t>(recordCount_) + 1) {
            eof_ = true;
            return;
        }
        if (n > recordCount_) {
            raiseRecordNumber(n);
        }
    }
    const auto number = static_cast<std::uint32_t>(n);
    readRecordAt(number, buffer_);
    current_ = number;
    eof_ = false;
    bof_ = false;
    // The engine's own buffer defers the before-image copy until recordBuffer() hands it out for
    // writing.
    if (buffer_ == own_.data()) {
        beforeDeferred_ = true;  // copied when the buffer is first handed out for writing
    } else {
        // An external buffer can be written without recordBuffer(), so its before-image is copied
        // at once.
        std::memcpy(before_.data(), buffer_, layout_.recordLength);  // the adapter's buffer
    }
    clearChangedFlags();
}

bool DbfTable::reopenIfRenamed() {
    // A held lock belongs to the file open now and would be lost with it, so a locked, closed or
    // unshared table is never reopened.
    if (!shared() || !isOpen() || lockCount() > 0) {
        return false;
    }
    if (!file_->nameStandsForAnotherFile()) {
        return false;
    }
    {
        // A second read-only handle opened by name checks the new file's layout before this one is
        // given up; it closes when the block ends.
        DbfTable now(fileName(), true, false, protocol_);
        now.open();
        const DbfTableLayout& a = now.layout();
        const DbfTableLayout& b = layout_;
        // The two-range std::equal also demands the same number of fields.
        const bool sameFields =
            std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(),
                       [](const DbfFieldDef& x, const DbfFieldDef& y) {
                           return x.name == y.name && x.type == y.type && x.offset == y.offset &&
                                  x.width == y.width && x.decimals == y.decimals;
                       });
        if (!sameFields || a.headerLength != b.headerLength || a.recordLength != b.recordLength) {
            DbfErrorContext context;
            context.file = fileName();
            // On a layout mismatch the table stays open on the old file.
            throw DbfError(DbfErrorKind::State, formatMessage(dbf::kTableReplaced, {fileName()}),
                           context);
        }
    }
    reloadAfterReplace();
    // The new file's change time is taken so the next refresh does not look at the name again.
    changeSeen_ = file_->fileStamp().changedNs;
    if (replacedHook_) {
        replacedHook_();
    }
    return true;
}

void DbfTable::refreshHeader() {
    if (!shared()) {
        return;
    }
    // The fstat that gives the record count also tells whether the name may have been
    // given to another file: a rename over ours changes our file's change time.
    platform::FileStamp stamp = file_->fileStamp();
    // (on a share the change time may lag: the name is looked at every time)
    if (stamp.links == 0 || stamp.changedNs != changeSeen_ || !stamp.followsWrites) {
        changeSeen_ = stamp.changedNs;
        if (reopenIfRenamed()) {
            // After a reopen the size must be that of the new file.
            stamp = file_->fileStamp();
        }
    }
    recordCount_ = recordCountFromSize(stamp.size, layout_);
    if (headerTrusted_ && stamp == headerStamp_) {
        return;  // nobody wrote to the file since the header was read (see the header)
    }
    std::uint8_t head[kDbfHeaderSize];
    if (file_->readBytes(0, head, sizeof head) != sizeof head) {
        DbfErrorContext context;
        context.file = fileName();
        throw DbfError(DbfErrorKind::Corrupt, formatMessage(dbf::kReadFailed, {fileName()}),
                       context);
    }
    // the change stamp and everything we keep come from the file; lengths stay ours
    std::memcpy(header_.data(), head, sizeof head);
    // The stamp was taken before the read: a write after it moves the next one.
    headerStamp_ = stamp;
    headerTrusted_ = !stamp.mayMissNextWrite();
}

void DbfTable::rewriteHeader() {
    // Nothing is written on a read-only table, with nothing pending, or while the whole table is
    // locked; unlockTable() writes it then.
    if (!readWrite() || !headerPending_ || wholeLocked_) {
        return;
    }
    headerTrusted_ = false;  // header_ is what we write, whether the write goes through or not
    // The date, the current count, the user number and flags_ are stamped into header_ before the
    // 32 bytes are written.
    stampDbfHeader(header_, currentDbfStamp(), recordCount_, false, userNumber_, flags_);
    file_->writeBytes(0, header_.data(), header_.size());
    headerPending_ = false;
}

void DbfTable::settleRecordCount() {
    if (!readWrite() || !lockHeaderWithRetry()) {
        return;
    }
    try {
        refreshHeader();
        // Header bytes 4 to 7 hold the stated count, low byte first: 0A 00 00 00 states 10, and a
        // file holding 11 records makes the header be rewritten with 11.
        const std::uint32_t stated = std::uint32_t{header_[4]} | std::uint32_t{header_[5]} << 8 |
                                     std::uint32_t{header_[6]} << 16 |
                                     std::uint32_t{header_[7]} << 24;
        if (stated != recordCount_) {
            headerPending_ = true;
            rewriteHeader();
        }
    } catch (...) {
        // The header lock is released on every path out.
        unlockTable();
        throw;
    }
    unlockTable();
}

void DbfTable::flush() {
    file_->flushFile();
}

void DbfTable::lockHeaderForAppend() {
    if (!lockHeaderWithRetry()) {
        DbfErrorContext context;
        context.file = fileName();
        context.detail = dbfLockHeldDetail();
        throw DbfError(DbfErrorKind::LockConflict, formatMessage(dbf::kCannotLock, {fileName()}),
                       context);
    }
}

void DbfTable::writeAppended() {
    lockHeaderForAppend();
    try {
        // The refresh makes recordCount_ the file's count, so the number taken is the next free
        // one.
        refreshHeader();
        // Going through recordBuffer() keeps the before-image before the delete flag is cleared.
        recordBuffer()[0] = ' ';  // keeps the before-image first
        const std::uint32_t number = recordCount_ + 1;
        // A count at the largest uint32 value wraps to 0, and numbers beyond INT32_MAX could not
        // be reached by go().
        if (number == 0 || number > static_cast<std::uint32_t>(INT32_MAX)) {
            raiseRecordNumber(static_cast<std::int64_t>(recordCount_) + 1);
        }
        // Saved so takeBackAppended() can restore number, position and flags.
        lastAppend_ = appendStart(number);
        try {
            writeRecordAt(number, buffer_, true);
            recordCount_ = number;
            current_ = number;
            headerPending_ = true;
            rewriteHeader();
        } catch (const DbfError&) {
            takeBackAppended(true);  // no part of the record stays over the end mark
            throw;
        }
    } catch (...) {
        unlockTable();
        throw;
    }
    unlockTable();
    eof_ = false;
    bof_ = false;
}

bool DbfTable::writeReplaced(std::int32_t n) {
    // An n outside 1..count appends, and false tells the caller it did.
    if (n <= 0 || static_cast<std::uint32_t>(n) > recordCount_) {
        writeAppended();
        return false;
    }
    const auto number = static_cast<std::uint32_t>(n);
    try {
        writeRecordAt(number, buffer_, false);
        current_ = number;
        // Refreshed first so the header that is written states the file's count.
        refreshHeader();
        headerPending_ = true;
        rewriteHeader();
    } catch (const DbfError&) {
        // The record's old bytes are put back before the error goes on.
        putBackRecord(number, beforeImage());
        throw;
    }
    return true;
}

void DbfTable::finishWrite() {
    if (autoFlush_) {
        flush();
    }
    // The record just written becomes the new before-image, and the change flags start over.
    std::memcpy(before_.data(), buffer_, layout_.recordLength);
    beforeDeferred_ = false;
    clearChangedFlags();
}

void DbfTable::keepBeforeImage() {
    std::memcpy(before_.data(), buffer_, layout_.recordLength);
    beforeDeferred_ = false;
}

void DbfTable::append() {
    writeAppended();
    finishWrite();
}

void DbfTable::replace(std::int32_t n) {
    writeReplaced(n);
    finishWrite();
}

bool DbfTable::lockRecord(std::uint32_t n) {
    if (wholeLocked_) {
        // With the whole table locked, the stored range is locked again, which only raises the
        // count.
        return file_->lock(tableLockOffset_, tableLockLength_);
    }
    const DbfLockNumbers numbers = lockNumbers(protocol_);
    std::uint64_t offset = 0;
    // Each protocol has its own byte for record n: ClipLock n 5 locks byte 1000000005; Default and
    // FoxLock count down from the header lock byte while an index file is open, and otherwise lie
    // at lockBase plus the record's file offset.
    switch (protocol_) {
        case DbfLockProtocol::DB4Lock:
            offset = 0xEFFFFFFFull - n - 1;
            break;
        case DbfLockProtocol::ClipLock:
            offset = 1000000000ull + n;
            break;
        case DbfLockProtocol::Default:
        case DbfLockProtocol::FoxLock:
            offset =
                indexFilesOpen_ ? numbers.headerLockOffset - n : numbers.lockBase + recordOffset(n);
            break;
    }
    return file_->lock(offset, 1);
}

bool DbfTable::lockHeader() {
    if (wholeLocked_) {
        return file_->lock(tableLockOffset_, tableLockLength_);
    }
    return file_->lock(lockNumbers(protocol_).headerLockOffset, 1);
}

bool DbfTable::lockHeaderWithRetry() {
    if (lockHeader()) {
        return true;
    }
    if (lockCount() > 0 && !wholeLocked_) {
        return false;  // our own lock on another range: waiting cannot help
    }
    // waitForDbfLock retries lockHeader() for a bounded time.
    return waitForDbfLock(fileName(), [this] { return lockHeader(); });
}

bool DbfTable::lockTableRange(std::uint64_t offset, std::uint64_t length) {
    // Already whole-locked: the stored range is locked again whatever range was asked for.
    if (wholeLocked_) {
        return file_->lock(tableLockOffset_, tableLockLength_);
    }
    if (!file_->lock(offset, length)) {
        return false;
    }
    // Once this is set, record and header locks turn into re-locks of this range, and header
    // rewrites wait for unlockTable().
    wholeLocked_ = true;
    tableLockOffset_ = offset;
    tableLockLength_ = length;
    return true;
}

bool DbfTable::lockFile() {
    const DbfLockNumbers numbers = lockNumbers(protocol_);
    return lockTableRange(numbers.lockBase, numbers.fileLockLength);
}

bool DbfTable::lockWhole() {
    // From byte 0 over kWholeFileLockLength, unlike lockFile(), which takes the protocol's base
    // and length.
    return lockTableRange(0, kWholeFileLockLength);
}

void DbfTable::unlockTable() {
    // One level of lock is released; only when none is left is the table no longer ours.
    file_->unlock();
    if (lockCount() == 0 && wholeLocked_) {
        wholeLocked_ = false;
        rewriteHeader();  // postponed while the whole table was locked
    }
}

void DbfTable::markFieldChanged(std::size_t index) {
    // index must be below fieldCount(); it is not checked.
    fieldChanged_[index] = 1;
    recordChanged_ = true;
}

void DbfTable::clearChangedFlags() {
    std::fill(fieldChanged_.begin(), fieldChanged_.end(), 0);
    recordChanged_ = false;
}

}  // namespace storage
