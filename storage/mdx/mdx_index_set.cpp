#include "storage/mdx/mdx_index_set.h"

#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

constexpr const char* kAlreadyOpen = "Index file %s already open";
constexpr const char* kCouldNotLockIndexes = "Could not lock indexes for Table %s";
constexpr const char* kTooManyFiles = "Table %s has no room for another index file";

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

MdxIndexSet::MdxIndexSet(std::string tableName, std::vector<DbfFieldDef> fields)
    : tableName_(std::move(tableName)) {
    adoptFields(std::move(fields));
}

MdxIndexSet::MdxIndexSet(std::string tableName) : tableName_(std::move(tableName)) {}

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

void MdxIndexSet::adoptFields(std::vector<DbfFieldDef> fields) {
    fields_ = std::move(fields);
    recordLength_ = 0;
    for (const DbfFieldDef& f : fields_) {
        recordLength_ = std::max<std::size_t>(recordLength_, std::size_t{f.offset} + f.width);
    }
}

void MdxIndexSet::checkRoomFor(const std::string& path) const {
    if (isOpen(path)) {
        throw DbfError(DbfErrorKind::State, formatMessage(kAlreadyOpen, {path}), fileContext(path));
    }
    if (files_.size() >= kMaxFiles) {
        raiseArgument(kTooManyFiles, tableName_, path);
    }
}

MdxIndex& MdxIndexSet::openFile(const std::string& path, MdxOpenOptions options) {
    checkRoomFor(path);
    if (fields_.empty()) {
        adoptFields(options.fields);
    }
    options.fields = fields_;
    files_.push_back(MdxIndex::open(path, std::move(options)));
    return *files_.back();
}

MdxIndex& MdxIndexSet::add(std::unique_ptr<MdxIndex> file) {
    checkRoomFor(file->fileName());
    if (fields_.empty()) {
        adoptFields(file->fields());
    }
    files_.push_back(std::move(file));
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

void MdxIndexSet::closeFile(std::size_t slot) {
    unlockAfterWrite();
    std::unique_ptr<MdxIndex> closing = std::move(files_.at(slot));
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(slot));
    if (current_ != nullptr && &current_->index() == closing.get()) {
        current_ = nullptr;
    }
    closing->close();
}

bool MdxIndexSet::isOpen(const std::string& path) const {
    return std::any_of(files_.begin(), files_.end(),
                       [&](const auto& f) { return text::equalIgnoringCase(f->fileName(), path); });
}

std::size_t MdxIndexSet::tagCount() const {
    std::size_t count = 0;
    for (const auto& f : files_) {
        count += f->tagCount();
    }
    return count;
}

MdxTag* MdxIndexSet::tagAt(std::size_t n) const {
    for (const auto& f : files_) {
        if (n < f->tagCount()) {
            return &f->tagAt(n);
        }
        n -= f->tagCount();
    }
    return nullptr;
}

MdxTag* MdxIndexSet::findTag(std::string_view name) const {
    const std::string_view wanted = trimmed(name);
    if (wanted.empty()) {
        return nullptr;
    }
    for (const auto& f : files_) {
        if (MdxTag* tag = f->tagByName(wanted)) {
            return tag;
        }
    }
    return nullptr;
}

void MdxIndexSet::setCurrentTag(MdxTag* tag) {
    if (current_ != nullptr && current_ != tag) {
        current_->release();
    }
    current_ = tag;
}

void MdxIndexSet::selectTag(std::string_view name) {
    if (trimmed(name).empty()) {
        setCurrentTag(nullptr);
        return;
    }
    MdxTag* tag = findTag(name);
    if (tag == nullptr) {
        throw DbfError(DbfErrorKind::NotFound,
                       formatMessage(kTagNotFound, {std::string(trimmed(name))}),
                       fileContext(tableName_));
    }
    setCurrentTag(tag);
}

std::uint32_t MdxIndexSet::seek(const KeyValue& key, bool exact) {
    if (current_ == nullptr) {
        return 0;
    }
    const SeekResult result = current_->seek(key, RecordCondition::any(),
                                             exact ? PrefixResult::Less : PrefixResult::Equal);
    return result == SeekResult::PastEnd ? 0 : current_->currentRecord();
}

KeyValue MdxIndexSet::keyOf(const char* record) {
    return current_ != nullptr ? current_->keyExpression().evaluate(image(record)) : KeyValue{};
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
        DbfErrorContext context = fileContext(tableName_);
        context.detail = e.what();
        throw DbfError(DbfErrorKind::LockConflict,
                       formatMessage(kCouldNotLockIndexes, {tableName_}), context);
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
    // A rebuild makes new tag objects: the current tag is found again by name in its file.
    const std::string name = current_ != nullptr ? current_->name() : std::string();
    const MdxIndex* home = current_ != nullptr ? &current_->index() : nullptr;
    current_ = nullptr;
    for (auto& f : files_) {
        f->rebuild(scan);
        if (f.get() == home) {
            current_ = f->tagByName(name);
        }
    }
}

void MdxIndexSet::prepareRebuild(const DbfRecordScan& scan, const std::string& workStem) {
    abandonRebuild();
    const std::string production = fileNameOf(productionIndexPath(tableName_));
    for (std::size_t slot = 0; slot < files_.size(); ++slot) {
        MdxIndex& f = *files_[slot];
        const bool isProduction = text::equalIgnoringCase(fileNameOf(f.fileName()), production);
        PreparedFile prepared{
            workStem + (isProduction ? "" : "-" + std::to_string(slot + 1)) + ".mdx", f.fileName()};
        MdxOpenOptions options = f.options();
        options.shared = false;
        options.readWrite = true;
        options.createIfMissing = true;
        prepared_.push_back(prepared);
        auto copy = MdxIndex::open(prepared.work, options);
        for (std::size_t t = 0; t < f.tagCount(); ++t) {
            const MdxTagHeader& h = f.tagAt(t).header();
            copy->addTag({f.tagAt(t).name(), h.expression, h.hasFor ? h.forExpression : "",
                          !h.descending, h.unique},
                         scan);
        }
        copy->close();
        platform::copyOwnerAndMode(prepared.target, prepared.work);
    }
}

void MdxIndexSet::commitRebuild() {
    // New files make new tag objects: the current tag is found again by name in its slot.
    const std::string name = current_ != nullptr ? current_->name() : std::string();
    const MdxIndex* home = current_ != nullptr ? &current_->index() : nullptr;
    current_ = nullptr;
    unlockAfterWrite();
    std::vector<PreparedFile> prepared = std::move(prepared_);
    prepared_.clear();
    for (std::size_t slot = 0; slot < files_.size() && slot < prepared.size(); ++slot) {
        const bool wasHome = files_[slot].get() == home;
        MdxOpenOptions options = files_[slot]->options();
        options.createIfMissing = false;
        files_[slot]->close();
        platform::renameFile(prepared[slot].work, prepared[slot].target);
        files_[slot] = MdxIndex::open(prepared[slot].target, std::move(options));
        if (wasHome) {
            current_ = files_[slot]->tagByName(name);
        }
    }
}

void MdxIndexSet::abandonRebuild() noexcept {
    for (const PreparedFile& prepared : prepared_) {
        try {
            platform::removeFile(prepared.work);
        } catch (const DbfError&) {
            // left unclaimed beside its work table: the next open removes both
        }
    }
    prepared_.clear();
}

void MdxIndexSet::raiseRecordOutside(std::uint32_t recordNumber) const {
    const std::string file = current_ != nullptr ? current_->index().fileName() : tableName_;
    DbfErrorContext context;
    context.file = file;
    context.record = recordNumber;
    context.page = current_ != nullptr ? current_->currentPage() : 0;
    context.detail = "record " + std::to_string(recordNumber) + " of a leaf of tag " +
                     (current_ != nullptr ? current_->name() : std::string()) +
                     " is not in the table (page " + std::to_string(context.page) + ")";
    throw DbfError(DbfErrorKind::Corrupt, formatMessage(kCorrupted, {file}), context);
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
        current_->syncToRecord(recordNumber, keyOf(record));
    }
}

}  // namespace storage::mdx
