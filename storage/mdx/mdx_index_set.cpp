#include "storage/mdx/mdx_index_set.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/os_file.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

constexpr const char* kAlreadyOpen = "Index file %s already open";
constexpr const char* kCouldNotLockIndexes = "Could not lock indexes for Table %s";
constexpr const char* kTooManyFiles = "Table %s has no room for another index file";
// How long a navigation waits for another process to finish changing the current tag:
// as long as a write waits for the index lock.
constexpr int kChangeAttempts = 100;
constexpr std::chrono::milliseconds kChangePause{50};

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
    setCurrentTag(nullptr);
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
    if (currentFile_ == closing.get()) {
        setCurrentTag(nullptr);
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
    currentName_ = tag != nullptr ? tag->name() : std::string();
    currentFile_ = tag != nullptr ? &tag->index() : nullptr;
}

void MdxIndexSet::refresh() {
    if (currentFile_ == nullptr) {
        return;
    }
    if (currentFile_->refresh() != MdxIndex::Change::None) {
        ++changes_;
        rebind();
    } else if (current_ == nullptr) {
        rebind();
    }
}

void MdxIndexSet::refreshAll() {
    bool changed = false;
    for (auto& f : files_) {
        changed |= f->refresh() != MdxIndex::Change::None;
    }
    if (changed) {
        ++changes_;
        current_ = currentFile_ != nullptr ? currentFile_->tagByName(currentName_) : nullptr;
    }
}

std::uint64_t MdxIndexSet::replacementCount() const {
    std::uint64_t count = 0;
    for (const auto& f : files_) {
        count += f->replacementCount();
    }
    return count;
}

void MdxIndexSet::rebind() {
    current_ = currentFile_->tagByName(currentName_);
    for (int attempt = 1; current_ == nullptr; ++attempt) {
        // Rebuilding a tag removes it and creates it anew: between the two the file has
        // no such tag. Wait for the writer (it holds the index lock while it builds) and
        // look again.
        if (attempt >= kChangeAttempts) {
            throw DbfError(DbfErrorKind::NotFound, formatMessage(kTagNotFound, {currentName_}),
                           fileContext(currentFile_->fileName()));
        }
        std::this_thread::sleep_for(kChangePause);
        currentFile_->waitForWriters();
        currentFile_->refresh(true);
        ++changes_;
        current_ = currentFile_->tagByName(currentName_);
    }
}

// Runs one positioning of the current tag, after a look at its file when `look`. A page
// found damaged while the file may have changed since the last look is a page of another
// process's unfinished work, not damage: the file is read again and the step tried again
// (the cursor went back to where the step began).
template <class Step>
std::uint32_t MdxIndexSet::navigate(bool look, Step step) {
    if (currentFile_ == nullptr) {
        return 0;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            if ((look || attempt > 1) &&
                currentFile_->refresh(attempt > 1) != MdxIndex::Change::None) {
                ++changes_;
                current_ = nullptr;
            }
            if (current_ == nullptr) {
                rebind();
            }
            return step(*current_);
        } catch (const DbfError& e) {
            if (e.kind() != DbfErrorKind::Corrupt || attempt >= kChangeAttempts ||
                !currentFile_->mayHaveChanged()) {
                throw;
            }
        }
        std::this_thread::sleep_for(kChangePause);
    }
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
    return navigate(false, [&](MdxTag& tag) {
        const SeekResult result =
            tag.seek(key, RecordCondition::any(), exact ? PrefixResult::Less : PrefixResult::Equal);
        return result == SeekResult::PastEnd ? 0 : tag.currentRecord();
    });
}

KeyValue MdxIndexSet::keyOf(const char* record) {
    return current_ != nullptr ? current_->keyExpression().evaluate(image(record)) : KeyValue{};
}

void MdxIndexSet::lockForWrite() {
    try {
        for (; locked_ < files_.size(); ++locked_) {
            files_[locked_]->lock();
        }
        if (currentFile_ != nullptr) {
            // Taking the locks read the tags again: the current one may be another object
            // now, or missing for a moment (then the write keeps the other tags in step).
            current_ = currentFile_->tagByName(currentName_);
        }
    } catch (const DbfError& e) {
        unlockAfterWrite();
        if (e.kind() != DbfErrorKind::LockConflict) {
            throw;
        }
        DbfErrorContext context = fileContext(tableName_);
        context.detail = e.what();
        if (!e.context().detail.empty()) {
            context.detail += "; " + e.context().detail;  // who holds it, how long we waited
        }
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

void MdxIndexSet::recordTakenBack(std::uint32_t recordNumber, const char* record) {
    for (auto& f : files_) {
        f->removeRecordKeys(recordNumber, image(record));
    }
}

std::vector<std::uint32_t> MdxIndexSet::notedChanges() const {
    std::vector<std::uint32_t> records;
    for (const auto& f : files_) {
        const std::optional<std::uint32_t> noted = f->notedChange();
        if (noted && std::find(records.begin(), records.end(), *noted) == records.end()) {
            records.push_back(*noted);
        }
    }
    return records;
}

void MdxIndexSet::noteChange(std::uint32_t recordNumber) {
    for (auto& f : files_) {
        f->noteChange(recordNumber);
    }
}

void MdxIndexSet::clearChangeNote() {
    for (auto& f : files_) {
        f->clearChangeNote();
    }
}

void MdxIndexSet::repairRecord(std::uint32_t recordNumber, const char* record) {
    for (auto& f : files_) {
        if (f->notedChange() == recordNumber) {
            f->repairRecord(recordNumber,
                            record != nullptr ? image(record) : std::span<const std::uint8_t>{});
        }
    }
}

void MdxIndexSet::rebuild(const DbfRecordScan& scan) {
    // A rebuild makes new tag objects: the current tag is found again by name in its file.
    current_ = nullptr;
    for (auto& f : files_) {
        f->rebuild(scan);
        if (f.get() == currentFile_) {
            current_ = f->tagByName(currentName_);
        }
    }
}

void MdxIndexSet::prepareRebuild(const DbfRecordScan& scan, const std::string& workStem) {
    abandonRebuild();
    const std::string production = platform::fileNameOf(productionIndexPath(tableName_));
    for (std::size_t slot = 0; slot < files_.size(); ++slot) {
        MdxIndex& f = *files_[slot];
        const bool isProduction =
            text::equalIgnoringCase(platform::fileNameOf(f.fileName()), production);
        std::string work = workStem;
        if (!isProduction) {
            work += '-';
            work += std::to_string(slot + 1);
        }
        work += ".mdx";
        PreparedFile prepared{work, f.fileName()};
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
    const MdxIndex* home = currentFile_;
    current_ = nullptr;
    currentFile_ = nullptr;
    unlockAfterWrite();
    std::vector<PreparedFile> prepared = std::move(prepared_);
    prepared_.clear();
    for (std::size_t slot = 0; slot < files_.size() && slot < prepared.size(); ++slot) {
        const bool wasHome = files_[slot].get() == home;
        MdxOpenOptions options = files_[slot]->options();
        options.createIfMissing = false;
        // The old file is closed, not only its tags: Windows replaces no file that is open.
        files_[slot]->close();
        files_[slot].reset();
        try {
            platform::renameFile(prepared[slot].work, prepared[slot].target);
        } catch (...) {
            reopenAfterFailedReplace(slot, prepared[slot].target, options);
            throw;
        }
        files_[slot] = MdxIndex::open(prepared[slot].target, std::move(options));
        if (wasHome) {
            currentFile_ = files_[slot].get();
            current_ = currentFile_->tagByName(currentName_);
        }
    }
}

void MdxIndexSet::checkRebuildReplaceable() {
    for (std::size_t slot = 0; slot < files_.size() && slot < prepared_.size(); ++slot) {
        const std::string& target = prepared_[slot].target;
        if (platform::renameReplacesOpenFiles(target)) {
            continue;
        }
        // Our own open would refuse the rename too: the file is closed for the try.
        const bool wasHome = files_[slot].get() == currentFile_;
        MdxOpenOptions options = files_[slot]->options();
        options.createIfMissing = false;
        files_[slot]->close();
        files_[slot].reset();
        const bool replaceable = platform::mayReplaceNow(target);
        reopenAfterFailedReplace(slot, target, options);
        if (wasHome) {
            currentFile_ = slot < files_.size() ? files_[slot].get() : nullptr;
            current_ = currentFile_ ? currentFile_->tagByName(currentName_) : nullptr;
        }
        if (!replaceable) {
            DbfErrorContext context = fileContext(target);
            context.detail = "held open by another program";
            throw DbfError(DbfErrorKind::Io, formatMessage("Error on Rename of file %s", {target}),
                           std::move(context));
        }
    }
}

void MdxIndexSet::reopenAfterFailedReplace(std::size_t slot, const std::string& path,
                                           const MdxOpenOptions& options) noexcept {
    try {
        files_[slot] = MdxIndex::open(path, options);
    } catch (const DbfError&) {
        // taken by another program meanwhile: the set goes on without the file
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(slot));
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
    return navigate(true, [](MdxTag& tag) { return tag.goFirst(); });
}
std::uint32_t MdxIndexSet::last() {
    return navigate(true, [](MdxTag& tag) { return tag.goLast(); });
}
// A step of a walk looks at the file (one fstat) only when it leaves the leaf it holds in
// memory, or when the last look is older than kLeafTrust. Why a step inside the held leaf
// may skip the look and still answer right:
//   - the leaf was read after a look at the file: either that look found the file as seen
//     before, or it read the tag headers again and dropped every page held, so the leaf
//     was read from the tree as it was at that look or later;
//   - every entry of that image was in the tag when it was read: the step answers with
//     the entry that follows in the tag as it was then, at most kLeafTrust ago. Another
//     process's change after that moment is one that happened just after the step, which
//     a reader cannot tell from a step taken a moment earlier;
//   - the table file is the one that goes with the index as it was read: it is replaced
//     only together with the index, and the handler checks its own file whenever this
//     set reports a change;
//   - a step that leaves the leaf, every positioning from the root (first, last, seek,
//     place on a record) and every write (under the index lock) looks first, so a change
//     is seen by the next such step at the latest, and each walk starts with a look.
// A tight walk thus pays one fstat per leaf (dozens of keys), not one per key.
constexpr std::chrono::milliseconds kLeafTrust{50};

bool MdxIndexSet::stepNeedsLook(int direction) const {
    return current_ == nullptr || !current_->stepStaysInLeaf(direction) ||
           !currentFile_->lookedAtWithin(kLeafTrust);
}

std::uint32_t MdxIndexSet::next() {
    return navigate(stepNeedsLook(1), [](MdxTag& tag) { return tag.goNext(); });
}
std::uint32_t MdxIndexSet::prior() {
    return navigate(stepNeedsLook(-1), [](MdxTag& tag) { return tag.goPrior(); });
}

// Going to the record the cursor already stands on, within kLeafTrust of the last look
// (a Find goes to the record its seek found): the cursor stays, with no look at the file
// and no key evaluated, for the reasons a step inside the held leaf may skip the look.
bool MdxIndexSet::cursorHeldOn(std::uint32_t recordNumber) const {
    return current_ != nullptr && current_->currentRecord() == recordNumber &&
           currentFile_->lookedAtWithin(kLeafTrust);
}

void MdxIndexSet::placeOn(std::uint32_t recordNumber, const char* record) {
    if (recordNumber != 0 && cursorHeldOn(recordNumber)) {
        return;
    }
    navigate(true, [&](MdxTag& tag) {
        tag.syncToRecord(recordNumber, keyOf(record));
        return 0u;
    });
}

}  // namespace storage::mdx
