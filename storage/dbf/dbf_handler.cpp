#include "storage/dbf/dbf_handler.h"

#include <cstring>
#include <utility>
#include <vector>

#include "storage/dbf/dbf_work_files.h"
#include "storage/platform/engine_error.h"

namespace storage {

namespace {

// How many times a step is taken again because the files were replaced under it.
constexpr int kReplacedStepAttempts = 3;

}  // namespace

DbfHandler::DbfHandler(const std::string& name, bool shared, bool readWrite,
                       DbfLockProtocol protocol)
    : table_(name, shared, readWrite, protocol) {
    table_.setReplacedHook([this] { tableReplaced(); });
}

DbfHandler::DbfHandler(std::unique_ptr<DbfRecordFile> file, DbfLockProtocol protocol)
    : table_(std::move(file), protocol) {
    table_.setReplacedHook([this] { tableReplaced(); });
}

DbfHandler::~DbfHandler() {
    close();
}

void DbfHandler::open(const std::string& key) {
    table_.open(key);
    readAheadOn_ = false;
    // With the table open here no pack of it is running (a pack holds it exclusively), so
    // what a dead pack left of it can be put right before its index files are opened.
    if (file().standsInFolder()) {
        recoverAbandonedPacks(fileName());
    }
}

void DbfHandler::setIndexSet(std::unique_ptr<DbfIndexSet> indexSet) {
    indexSet_ = std::move(indexSet);
    table_.setIndexFilesOpen(indexSet_ != nullptr);
    if (indexSet_ && isOpen() && readWrite() && !indexSet_->notedChanges().empty()) {
        repairAtOpen();
    }
}

bool DbfHandler::isVisible() const {
    const char* record = recordBuffer();
    if (record[0] != ' ' && !useDeleted_) {
        return false;
    }
    return !filter_ || engineState() == DbfEngineState::BuildingIndex ||
           filter_(recordNumber(), record);
}

void DbfHandler::selectNaturalOrder() {
    setReadAhead(true);
}

void DbfHandler::setReadAhead(bool on) {
    readAheadOn_ = on && readAheadAllowed_ && isOpen();
    if (readAheadOn_) {
        readAhead_.configure(headerLength(), recordLength());
    } else {
        readAhead_.clear();
    }
    attachReadAhead();
}

void DbfHandler::attachReadAhead() {
    table_.setReadAhead(readAheadOn_ ? &readAhead_ : nullptr);
}

void DbfHandler::setReadAheadAllowed(bool allowed) {
    readAheadAllowed_ = allowed;
    if (!allowed) {
        setReadAhead(false);
    }
}

void DbfHandler::blankIfOutside() {
    if (recordNumber() == 0 || recordNumber() > recordCount()) {
        blankRecord();
    }
}

bool DbfHandler::step(std::int32_t code) {
    if (!ordered()) {
        table_.go(code);
        return code == kDbfGoPrevious || code == kDbfGoBottom ? !bof() : !eof();
    }
    // A step whose number came from index files that were replaced before the table took
    // it (found replaced at the look that followed, or while counting the records again)
    // is a number of the old files: the step is taken again in the new ones.
    for (int attempt = 1;; ++attempt) {
        const std::uint32_t n = indexedStep(code);
        const std::uint64_t taken = indexSet_->replacementCount();
        followIndexChanges();
        if (indexSet_->replacementCount() != taken && attempt < kReplacedStepAttempts) {
            continue;
        }
        if (n == 0) {
            const bool backward = code == kDbfGoPrevious || code == kDbfGoBottom;
            const bool empty = code == kDbfGoTop || code == kDbfGoBottom;
            table_.setPosition(recordNumber(), !backward || empty, backward || empty);
            return false;
        }
        if (checkIndexedRecord(n) &&
            (indexSet_->replacementCount() == taken || attempt >= kReplacedStepAttempts)) {
            table_.go(static_cast<std::int32_t>(n));
            return true;
        }
        if (attempt >= kReplacedStepAttempts) {
            indexSet_->raiseRecordOutside(n);
        }
    }
}

std::uint32_t DbfHandler::indexedStep(std::int32_t code) {
    std::uint32_t n = 0;
    switch (code) {
        case kDbfGoTop:
            n = indexSet_->first();
            break;
        case kDbfGoBottom:
            n = indexSet_->last();
            break;
        case kDbfGoNext:
            n = indexSet_->next();
            break;
        case kDbfGoPrevious:
            n = indexSet_->prior();
            break;
        default:
            n = recordNumber();
    }
    return n;
}

bool DbfHandler::checkIndexedRecord(std::uint32_t n) {
    if (n > recordCount() && shared()) {
        const std::uint64_t replacedBefore = tableReplacements_;
        refreshHeader();  // another program may have appended it, or replaced the table
        if (tableReplacements_ != replacedBefore) {
            return false;
        }
        if (n > recordCount() && lockCount() == 0 && !file().fileStamp().followsWrites &&
            table_.lockHeaderWithRetry()) {
            // On a share the client may still serve the table as it was before the append
            // that the index already shows; taking the header lock (after the writer let it
            // go) makes it look at the server again.
            try {
                refreshHeader();
            } catch (...) {
                unlockTable();
                throw;
            }
            unlockTable();
        }
    }
    if (n == 0 || n > recordCount()) {
        indexSet_->raiseRecordOutside(n);
    }
    return true;
}

void DbfHandler::go(std::int32_t target) {
    if (target > 0) {
        table_.go(target);
        if (ordered() && recordNumber() == static_cast<std::uint32_t>(target)) {
            indexSet_->placeOn(recordNumber(), recordBuffer());  // next / prior go on from here
        }
        blankIfOutside();
        return;
    }
    if (target < kDbfGoCurrent) {
        table_.raiseRecordNumber(target);
    }
    const std::int32_t onward =
        (target == kDbfGoBottom || target == kDbfGoPrevious) ? kDbfGoPrevious : kDbfGoNext;
    bool found = target == kDbfGoCurrent && recordNumber() == 0 ? step(kDbfGoTop) : step(target);
    while (found && !isVisible()) {
        found = step(onward);
    }
    blankIfOutside();
}

void DbfHandler::reread(std::uint32_t n) {
    const bool readAheadBefore = readAheadOn_;
    readAheadOn_ = false;  // the buffer's records stay; only this one is read anew
    attachReadAhead();
    try {
        go(static_cast<std::int32_t>(n));
    } catch (...) {
        readAheadOn_ = readAheadBefore;
        attachReadAhead();
        throw;
    }
    readAheadOn_ = readAheadBefore;
    attachReadAhead();
    if (recordNumber() == n) {
        readAhead_.written(n, std::as_const(*this).recordBuffer());
    }
}

void DbfHandler::skip(std::int32_t n) {
    if (n == 0) {
        if (recordNumber() > 0) {
            table_.go(kDbfGoCurrent);
        }
        return;
    }
    const std::int32_t code = n > 0 ? kDbfGoNext : kDbfGoPrevious;
    for (std::int64_t i = 0; i < (n > 0 ? std::int64_t{n} : -std::int64_t{n}); ++i) {
        go(code);
        if ((n > 0 && eof()) || (n < 0 && bof())) {
            break;
        }
    }
}

void DbfHandler::append() {
    if (!indexSet_) {
        table_.append();
        return;
    }
    indexSet_->lockForWrite();
    try {
        repairInterruptedChanges();
        appendWithKeys();
        table_.finishWrite();
        flushIndexAfterWrite();
    } catch (...) {
        indexSet_->unlockAfterWrite();
        throw;
    }
    indexSet_->unlockAfterWrite();
}

void DbfHandler::replace(std::int32_t n) {
    if (!indexSet_) {
        table_.replace(n);
        return;
    }
    indexSet_->lockForWrite();
    try {
        repairInterruptedChanges();
        if (n <= 0 || static_cast<std::uint32_t>(n) > table_.recordCount()) {
            appendWithKeys();
        } else {
            replaceWithKeys(static_cast<std::uint32_t>(n));
        }
        table_.finishWrite();
        flushIndexAfterWrite();
    } catch (...) {
        indexSet_->unlockAfterWrite();
        throw;
    }
    indexSet_->unlockAfterWrite();
}

void DbfHandler::appendWithKeys() {
    table_.lockHeaderForAppend();  // no other append follows the record until its keys are in
    try {
        table_.refreshHeader();  // the number the record gets: the header lock keeps it
        const std::uint32_t noted = recordCount() + 1;
        indexSet_->noteChange(noted);
        table_.writeAppended();
        const std::uint32_t n = recordNumber();
        const char* record = recordBuffer();
        try {
            if (n != noted) {
                indexSet_->noteChange(n);  // another number after all (a writer off the locks)
            }
            indexSet_->recordAppended(n, record);
        } catch (...) {
            bool keysOut = true;
            try {
                indexSet_->recordTakenBack(n, record);
            } catch (...) {
                keysOut = false;  // some keys may stay: the record stays too, deleted
            }
            if (table_.takeBackAppended(keysOut) && keysOut) {
                forgetChangeNote();
            }
            throw;
        }
        indexSet_->clearChangeNote();
    } catch (...) {
        table_.unlockTable();
        throw;
    }
    table_.unlockTable();
}

void DbfHandler::replaceWithKeys(std::uint32_t n) {
    const char* after = recordBuffer();  // keeps the before-image first
    const char* before = beforeImage();
    indexSet_->noteChange(n);
    table_.writeReplaced(static_cast<std::int32_t>(n));
    try {
        indexSet_->recordReplaced(n, before, after);
    } catch (...) {
        bool keysBack = true;
        try {
            indexSet_->recordReplaced(n, after, before);
        } catch (...) {
            keysBack = false;  // the error of the first update is the one reported
        }
        if (table_.putBackRecord(n, before) && keysBack) {
            forgetChangeNote();
        }
        throw;
    }
    indexSet_->clearChangeNote();
}

void DbfHandler::forgetChangeNote() noexcept {
    try {
        indexSet_->clearChangeNote();
    } catch (...) {
        // the note stays: the next writer finds the record and its keys in step already
    }
}

void DbfHandler::repairInterruptedChanges() {
    for (const std::uint32_t n : indexSet_->notedChanges()) {
        table_.refreshHeader();  // the records as the file holds them now
        std::vector<char> image(recordLength());
        const std::uint64_t offset =
            headerLength() + static_cast<std::uint64_t>(n - 1) * recordLength();
        const bool held = n >= 1 && n <= recordCount() &&
                          file().readBytes(offset, image.data(), image.size()) == image.size();
        indexSet_->repairRecord(n, held ? image.data() : nullptr);
        if (n >= recordCount() && n <= recordCount() + 1) {
            table_.settleRecordCount();  // an append may have stopped before the header
        }
    }
}

void DbfHandler::repairAtOpen() {
    try {
        indexSet_->lockForWrite();
        try {
            repairInterruptedChanges();
        } catch (...) {
            indexSet_->unlockAfterWrite();
            throw;
        }
        indexSet_->unlockAfterWrite();
    } catch (const DbfError&) {
        // Left to the next append or record write, which meets the same and reports it.
    }
}

void DbfHandler::flush() {
    table_.flush();
    if (indexSet_) {
        indexSet_->flush();
    }
}

void DbfHandler::flushIndexAfterWrite() {
    if (table_.autoFlush()) {
        indexSet_->flush();
    }
}

void DbfHandler::report(DbfStatusKind kind, std::uint32_t position, std::uint32_t total) const {
    if (status_) {
        status_(kind, position, total);
    }
}

DbfRecordScan DbfHandler::recordScan(bool withDeleted) {
    return [this, withDeleted](const DbfRecordVisitor& visit) {
        const bool readAheadBefore = readAheadOn_;
        setReadAhead(true);
        std::vector<char> record(recordLength());
        try {
            for (std::uint32_t n = 1; n <= recordCount(); ++n) {
                table_.readRecordAt(n, record.data());
                if (record[0] == ' ' || useDeleted_ || withDeleted) {
                    visit(n, record.data());
                }
            }
        } catch (...) {
            setReadAhead(readAheadBefore);
            throw;
        }
        setReadAhead(readAheadBefore);
    };
}

}  // namespace storage
