/*
 * Holds the .mdx files open on one table and passes record writes, locks, rebuilds and navigation
 * on to them. Tags are reached across all files by a running number or by name, and current_
 * points at one tag inside one of the owned files. Because that pointer does not own the tag, it
 * is cleared when its file is closed and looked up again by name when files are rebuilt. locked_
 * counts how many files lockForWrite has locked, so unlockAfterWrite releases only those.
 */
#include "storage/dataset/mdx_index_set.h"

#include "storage/dbf/dbf_error.h"
#include "storage/text/letter_case.h"

namespace storage {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The length starts at 1 for the delete flag byte and grows to the end of the furthest field. For
// example, fields at offset 1 width 10 and offset 11 width 9 give max(1, 11, 20) = 20.
std::uint32_t recordLengthOf(const std::vector<DbfFieldDef>& fields) {
    std::uint32_t length = 1;
    for (const DbfFieldDef& field : fields) {
        length = std::max(length, field.offset + field.width);
    }
    return length;
}

}  // namespace

MdxIndexSet::MdxIndexSet(std::string tableName) : tableName_(std::move(tableName)) {}

// Errors from close are swallowed because a destructor must not throw.
MdxIndexSet::~MdxIndexSet() {
    for (auto& file : files_) {
        try {
            file->close();
        } catch (const DbfError&) {
            // closing at destruction: the file's pages are written as far as they got
        }
    }
}

void MdxIndexSet::add(std::unique_ptr<mdx::MdxIndex> file) {
    files_.push_back(std::move(file));
}

void MdxIndexSet::closeFile(std::size_t i) {
    mdx::MdxIndex& file = *files_[i];
    // current_ is cleared before the file is destroyed; otherwise it would point into freed
    // memory.
    if (current_ != nullptr && &current_->index() == &file) {
        current_ = nullptr;
    }
    // The file leaves files_ before close runs, so it is gone from the set even if close throws,
    // and the unique_ptr frees it either way.
    std::unique_ptr<mdx::MdxIndex> closing = std::move(files_[i]);
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
    closing->close();
}

bool MdxIndexSet::isOpen(const std::string& path) const {
    for (const auto& file : files_) {
        if (text::equalIgnoringCase(file->fileName(), path)) {
            return true;
        }
    }
    return false;
}

std::size_t MdxIndexSet::tagCount() const {
    std::size_t count = 0;
    for (const auto& file : files_) {
        count += file->tagCount();
    }
    return count;
}

// For files holding 3 and 2 tags, n = 4 skips the first file, leaving n = 1, which is the second
// file's tag 1. Any n of 5 or more gives nullptr.
mdx::MdxTag* MdxIndexSet::tagAt(std::size_t n) const {
    for (const auto& file : files_) {
        if (n < file->tagCount()) {
            return &file->tagAt(n);
        }
        n -= file->tagCount();
    }
    return nullptr;
}

mdx::MdxTag* MdxIndexSet::findTag(const std::string& name) const {
    const std::string wanted = trimmed(name);
    for (const auto& file : files_) {
        if (mdx::MdxTag* tag = file->tagByName(wanted)) {
            return tag;
        }
    }
    return nullptr;
}

// This needs at least one file in the set, since the record layout comes from the first file's
// field definitions.
std::span<const std::uint8_t> MdxIndexSet::image(const char* record) const {
    const auto& fields = files_.front()->fields();
    return {reinterpret_cast<const std::uint8_t*>(record), recordLengthOf(fields)};
}

mdx::KeyValue MdxIndexSet::keyOf(const char* record) {
    // This needs a current tag, because current_ is dereferenced without a check.
    return current_->keyExpression().evaluate(image(record));
}

std::uint32_t MdxIndexSet::seek(const mdx::KeyValue& key, bool exact) {
    const auto result = current_->seek(key, mdx::RecordCondition::any(),
                                       exact ? mdx::PrefixResult::Less : mdx::PrefixResult::Equal);
    // Record number 0 stands for "no record", because seeking past the last key leaves the tag on
    // no entry.
    return result == mdx::SeekResult::PastEnd ? 0 : current_->currentRecord();
}

void MdxIndexSet::lockForWrite() {
    // locked_ goes up only after each lock succeeds, so if a lock fails, unlockAfterWrite releases
    // just the files locked before it.
    locked_ = 0;
    try {
        for (auto& file : files_) {
            file->lock();
            ++locked_;
        }
    } catch (const DbfError& error) {
        // The original message goes into the context detail, while the error thrown is always a
        // LockConflict naming the table.
        unlockAfterWrite();
        DbfErrorContext context = error.context();
        context.detail = error.what();
        throw DbfError(DbfErrorKind::LockConflict,
                       formatMessage("Could not lock indexes for Table %s", {tableName_}), context);
    }
}

void MdxIndexSet::unlockAfterWrite() noexcept {
    // The loop is also bounded by files_.size(), in case files were closed while locks were held.
    for (std::size_t i = 0; i < locked_ && i < files_.size(); ++i) {
        try {
            files_[i]->unlock();
        } catch (const DbfError&) {
            // the lock goes with the file's descriptor at the latest
        }
    }
    locked_ = 0;
}

void MdxIndexSet::recordAppended(std::uint32_t recordNumber, const char* record) {
    for (auto& file : files_) {
        // An empty before-image means the record had no earlier keys to remove.
        file->updateForRecord(recordNumber, {}, image(record));
    }
    // This moves the current tag onto the new record so that navigation continues from it.
    placeOn(recordNumber, record);
}

void MdxIndexSet::recordReplaced(std::uint32_t recordNumber, const char* before,
                                 const char* after) {
    for (auto& file : files_) {
        file->updateForRecord(recordNumber, image(before), image(after));
    }
    placeOn(recordNumber, after);
}

void MdxIndexSet::rebuild(const DbfRecordScan& scan) {
    // A rebuild makes new tag objects: the current tag is found again by name.
    const std::string currentName = current_ != nullptr ? current_->name() : std::string();
    const mdx::MdxIndex* currentFile = current_ != nullptr ? &current_->index() : nullptr;
    current_ = nullptr;
    for (auto& file : files_) {
        file->rebuild(scan);
        if (file.get() == currentFile) {
            current_ = file->tagByName(currentName);
        }
    }
}

void MdxIndexSet::flush() {
    for (auto& file : files_) {
        for (std::size_t i = 0; i < file->tagCount(); ++i) {
            // Each tag of a file is released before that file's store is flushed, file by file in
            // set order.
            file->tagAt(i).release();
        }
        file->store().flush();
    }
}

std::uint32_t MdxIndexSet::first() {
    // Navigation needs a current tag; callers can check with hasCurrentTag.
    return current_->goFirst();
}

std::uint32_t MdxIndexSet::last() {
    return current_->goLast();
}

std::uint32_t MdxIndexSet::next() {
    return current_->goNext();
}

std::uint32_t MdxIndexSet::prior() {
    return current_->goPrior();
}

void MdxIndexSet::placeOn(std::uint32_t recordNumber, const char* record) {
    if (current_ != nullptr) {
        // The record's key is computed from the current tag's expression so the tag can be
        // positioned on that entry.
        current_->syncToRecord(recordNumber, keyOf(record));
    }
}

}  // namespace storage
