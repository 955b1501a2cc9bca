#include "storage/mdx/mdx_index_set.h"

#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

constexpr const char* kAlreadyOpen = "Index file %s already open";
constexpr const char* kCouldNotLockIndexes = "Could not lock indexes for Table %s";
constexpr const char* kTooManyFiles = "Table %s has no room for another index file";

}  // namespace

MdxIndexSet::MdxIndexSet(std::string tableName, std::vector<DbfFieldDef> fields)
    : tableName_(std::move(tableName)), fields_(std::move(fields)) {
    for (const DbfFieldDef& f : fields_) {
        recordLength_ = std::max<std::size_t>(recordLength_, std::size_t{f.offset} + f.width);
    }
}

MdxIndexSet::~MdxIndexSet() {
    unlockAfterWrite();
    for (auto& f : files_) {
        try {
            f->close();
        } catch (const DbfError&) {
            // A destructor cannot report; closeAll() explicitly to see the error.
        }
    }
}

MdxIndex& MdxIndexSet::openFile(const std::string& path, MdxOpenOptions options) {
    for (const auto& f : files_) {
        if (text::equalIgnoringCase(f->fileName(), path)) {
            throw DbfError(DbfErrorKind::State, formatMessage(kAlreadyOpen, {path}),
                           fileContext(path));
        }
    }
    if (files_.size() >= kMaxFiles) {
        raiseArgument(kTooManyFiles, tableName_, path);
    }
    options.fields = fields_;
    files_.push_back(MdxIndex::open(path, std::move(options)));
    return *files_.back();
}

void MdxIndexSet::closeAll() {
    current_ = nullptr;
    unlockAfterWrite();
    std::vector<std::unique_ptr<MdxIndex>> files = std::move(files_);
    files_.clear();
    for (auto& f : files) {
        f->close();
    }
}

void MdxIndexSet::selectTag(std::string_view name) {
    if (current_ != nullptr) {
        current_->release();
    }
    current_ = nullptr;
    if (name.empty()) {
        return;
    }
    for (auto& f : files_) {
        if (MdxTag* tag = f->tagByName(name)) {
            current_ = tag;
            return;
        }
    }
    throw DbfError(DbfErrorKind::NotFound, formatMessage(kTagNotFound, {std::string(name)}),
                   fileContext(tableName_));
}

void MdxIndexSet::lockForWrite() {
    try {
        for (; locked_ < files_.size(); ++locked_) {
            files_[locked_]->lock();
        }
    } catch (const DbfError& e) {
        unlockAfterWrite();
        if (e.kind() != DbfErrorKind::LockConflict) {
            throw;
        }
        throw DbfError(DbfErrorKind::LockConflict,
                       formatMessage(kCouldNotLockIndexes, {tableName_}), fileContext(tableName_));
    }
}

void MdxIndexSet::unlockAfterWrite() noexcept {
    while (locked_ > 0) {
        try {
            files_[--locked_]->unlock();
        } catch (const DbfError&) {
            // The lock goes with the file at the latest; nothing else can be done here.
        }
    }
}

std::span<const std::uint8_t> MdxIndexSet::image(const char* record) const {
    return {reinterpret_cast<const std::uint8_t*>(record), recordLength_};
}

void MdxIndexSet::recordAppended(std::uint32_t recordNumber, const char* record) {
    for (auto& f : files_) {
        f->updateForRecord(recordNumber, {}, image(record));
    }
    placeOn(recordNumber, record);
}

void MdxIndexSet::recordReplaced(std::uint32_t recordNumber, const char* before,
                                 const char* after) {
    for (auto& f : files_) {
        f->updateForRecord(recordNumber, image(before), image(after));
    }
    placeOn(recordNumber, after);
}

void MdxIndexSet::rebuild(const DbfRecordScan& scan) {
    const std::string name = current_ != nullptr ? current_->name() : std::string();
    current_ = nullptr;
    for (auto& f : files_) {
        f->rebuild(scan);
    }
    selectTag(name);
}

void MdxIndexSet::flush() {
    for (auto& f : files_) {
        for (std::size_t t = 0; t < f->tagCount(); ++t) {
            f->tagAt(t).release();
        }
        f->store().flush();
    }
}

std::uint32_t MdxIndexSet::first() {
    return current_ ? current_->goFirst() : 0;
}
std::uint32_t MdxIndexSet::last() {
    return current_ ? current_->goLast() : 0;
}
std::uint32_t MdxIndexSet::next() {
    return current_ ? current_->goNext() : 0;
}
std::uint32_t MdxIndexSet::prior() {
    return current_ ? current_->goPrior() : 0;
}

void MdxIndexSet::placeOn(std::uint32_t recordNumber, const char* record) {
    if (current_ != nullptr) {
        current_->syncToRecord(recordNumber, current_->keyExpression().evaluate(image(record)));
    }
}

}  // namespace storage::mdx
