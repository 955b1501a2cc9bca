// Taking back a record whose append or replace failed, so that a change is in the table
// together with its keys or not at all.
//
// An append, under the header lock (held by the handler until the keys are written):
//   1. the record and the end mark after it, in one write at the old end mark;
//   2. the header with the new count;
//   3. the record's keys, tag by tag (the handler, through the index files).
// A failure at 1 or 2 (a full disk, an I/O error) cuts the file back to where the record
// starts and writes the end mark there again: no fragment of the record stays past the
// end mark, and the header's count is the old one again. A failure at 3 takes the keys
// already written out again and then cuts the record off the same way; when the keys cannot all be
// taken out (or the cut fails) the record stays, marked deleted, which no reader shows and whose
// keys still name a record that produces them.
//
// A replace writes the record in place, then the header; its keys follow. A failure at
// any of these writes the before-image back over the record (the handler puts the old
// keys back first).
#include "storage/dbf/dbf_table.h"
#include "storage/platform/engine_error.h"

namespace storage {

DbfTable::AppendStart DbfTable::appendStart(std::uint32_t number) const {
    return {number, current_, eof_, bof_};
}

bool DbfTable::cutBack(const AppendStart& start) noexcept {
    current_ = start.current;
    eof_ = start.eof;
    bof_ = start.bof;
    if (readAhead_) {
        readAhead_->clear();
    }
    const std::uint64_t at = recordOffset(start.number);
    try {
        file_->cutBackAppend(at);
    } catch (const DbfError&) {
        return false;  // the record (or its fragment) is still there
    }
    const bool counted = recordCount_ >= start.number;
    recordCount_ = start.number - 1;
    try {
        // The end mark where it was, in room the cut has just given back.
        const char mark = static_cast<char>(kDbfEndOfFile);
        file_->writeBytes(at, &mark, 1);
        if (counted) {
            headerPending_ = true;
            rewriteHeader();  // the old count
        }
    } catch (const DbfError&) {
        // The record is gone; a missing end mark or a count of one more than the file
        // holds are read as the file's size says (see refreshHeader).
    }
    return true;
}

bool DbfTable::takeBackAppended(bool cut) noexcept {
    const AppendStart& start = lastAppend_;
    if (start.number == 0) {
        return false;
    }
    if (cut && cutBack(start)) {
        return true;
    }
    current_ = start.current;
    eof_ = start.eof;
    bof_ = start.bof;
    if (readAhead_) {
        readAhead_->clear();
    }
    try {
        const char mark = '*';
        file_->writeBytes(recordOffset(start.number), &mark, 1);
        return true;
    } catch (const DbfError&) {
        return false;
    }
}

bool DbfTable::putBackRecord(std::uint32_t n, const char* image) noexcept {
    try {
        writeRecordAt(n, image, false);
        return true;
    } catch (const DbfError&) {
        return false;
    }
}

}  // namespace storage
