// A table and its index files replaced under a running reader.
//
// An import, a restructure and a pack write a complete new table and new index files and
// rename them over the old ones: first the table, then each index file. A reader that
// keeps both open walks the old pair until it notices: the table by the fstat of its
// header refresh (the renamed-away file lost its name), the index at a look before a seek
// or a step. Between the two renames the name of the table already stands for the new
// file while that of the index still stands for the old one. A reader that took the new
// table with the old index would read the records of the new table at the numbers of the
// old index: a key with another key's record, a walk that goes backwards, a number past
// the end of the table. So the two are taken over together: when one of them is found
// replaced while a tag gives the order, the other is looked at again until it is replaced
// too, for a bounded time (the writer renames them one right after the other); until then
// the reader waits and answers nothing. A writer that replaces one file alone costs its
// readers that wait once.
#include <chrono>
#include <thread>

#include "storage/dbf/dbf_handler.h"

namespace storage {

namespace {

constexpr int kPairAttempts = 40;
constexpr std::chrono::milliseconds kPairPause{25};

}  // namespace

void DbfHandler::tableReplaced() {
    readAhead_.clear();
    setReadAhead(readAheadOn_);
    ++tableReplacements_;
    if (ordered()) {
        for (int attempt = 1;; ++attempt) {
            indexSet_->refreshAll();
            if (indexSet_->replacementCount() != indexReplacementsSeen_ ||
                attempt >= kPairAttempts) {
                break;
            }
            std::this_thread::sleep_for(kPairPause);
        }
        indexChanges_ = indexSet_->changeCount();
    }
    indexReplacementsSeen_ = indexSet_ ? indexSet_->replacementCount() : 0;
}

void DbfHandler::followIndexChanges() {
    if (indexSet_->changeCount() == indexChanges_) {
        return;
    }
    indexChanges_ = indexSet_->changeCount();
    if (indexSet_->replacementCount() == indexReplacementsSeen_) {
        reopenIfRenamed();  // the tags changed in place; the table may have been replaced
        return;
    }
    // An index file was replaced: its table was replaced first, or is about to be.
    for (int attempt = 1; !reopenIfRenamed() && attempt < kPairAttempts; ++attempt) {
        std::this_thread::sleep_for(kPairPause);
    }
    indexReplacementsSeen_ = indexSet_->replacementCount();
}

}  // namespace storage
