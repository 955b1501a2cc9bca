#include "storage/mdx/mdx_index.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "storage/dbf/dbf_lock_wait.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"
#include "storage/platform/local_time.h"
#include "storage/platform/platform_errors.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

struct LockRange {
    std::uint64_t offset;
    std::uint64_t length;
};

// The index-file lock byte(s) of each table lock protocol.
LockRange indexLockRange(DbfLockProtocol protocol) {
    switch (protocol) {
        case DbfLockProtocol::DB4Lock:
            return {0xEFFFFFFEu, 2};
        case DbfLockProtocol::ClipLock:
            return {1000000000u, 1};
        case DbfLockProtocol::Default:
        case DbfLockProtocol::FoxLock:
            break;
    }
    return {0x7FFFFFFDu, 1};
}

}  // namespace

MdxDate mdxToday() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string productionIndexPath(const std::string& tablePath) {
    const std::string stem =
        tablePath.size() >= 4 ? tablePath.substr(0, tablePath.size() - 4) : tablePath;
    return stem + ".mdx";
}

std::unique_ptr<MdxIndex> MdxIndex::open(const std::string& path, MdxOpenOptions options) {
    const std::string name = platform::withDefaultExtension(path, ".mdx");
    if (options.readWrite) {
        platform::requireSharedLocks(name);
    }
    platform::OsFile file;
    if (options.createIfMissing && !platform::exists(name)) {
        file = platform::OsFile::create(name);
    } else {
        file = platform::OsFile::openExisting(name, options.readWrite);
    }
    const auto share =
        options.shared ? platform::OpenShare::Shared : platform::OpenShare::Exclusive;
    if (!file.tryClaimOpenMode(share)) {
        throw DbfError(DbfErrorKind::LockConflict, formatMessage(platform::kFileInUse, {name}),
                       fileContext(name));
    }
    if (options.tableName.empty()) {
        options.tableName = platform::stemOf(name);
    }
    return openStore(std::make_unique<MdxFileStore>(std::move(file)), std::move(options));
}

std::unique_ptr<MdxIndex> MdxIndex::openStore(std::unique_ptr<MdxPageStore> store,
                                              MdxOpenOptions options) {
    if (options.tableName.empty()) {
        options.tableName = platform::stemOf(store->name());
    }
    std::unique_ptr<MdxIndex> index(new MdxIndex(std::move(store), std::move(options)));
    index->load();
    return index;
}

MdxIndex::MdxIndex(std::unique_ptr<MdxPageStore> store, MdxOpenOptions options)
    : store_(std::move(store)), options_(std::move(options)) {}

MdxIndex::~MdxIndex() {
    try {
        close();
    } catch (const DbfError&) {
        // A destructor cannot report; close() explicitly to see the error.
    }
}

void MdxIndex::load() {
    open_ = true;
    forgetPages();
    if (options_.shared) {
        lookedAt(store_->stamp());
    }
    fileSize_ = store_->size();
    if (fileSize_ == 0) {
        initialiseEmpty();
        return;
    }
    if (fileSize_ <= kBlockSize) {
        // Only an empty file is a new index; anything shorter than a header is damage.
        raiseCorrupt(fileName());
    }
    std::vector<std::uint8_t> first(kBlockSize);
    store_->readAt(0, first.data(), first.size());
    header_ = decodePageGeometry(first, fileName());
    area_.assign(header_.headerAreaSize(), 0);
    if (store_->readAt(0, area_.data(), area_.size()) != area_.size()) {
        raiseCorrupt(fileName());
    }
    header_ = decodeFileHeader(area_, fileName());
    allocationCursor_ = static_cast<std::uint32_t>((fileSize_ + kBlockSize - 1) / kBlockSize);
    for (const MdxTagEntry& entry : header_.tags) {
        auto tag = std::make_unique<MdxTag>(*this, entry.name, entry.headerBlock);
        tag->readHeader();
        tags_.push_back(std::move(tag));
    }
}

void MdxIndex::initialiseEmpty() {
    forgetPages();
    area_ = encodeNewFileHeader(options_.tableName, mdxToday());
    header_ = decodeFileHeader(area_, fileName());
    allocationCursor_ = kNewHeaderAreaSize / kBlockSize;
    if (store_->writable()) {
        store_->writeAt(0, area_.data(), area_.size());
        fileSize_ = std::max<std::uint64_t>(fileSize_, area_.size());
        changed_ = true;
    }
}

void MdxIndex::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    for (auto& tag : tags_) {
        tag->release();
    }
    if (changed_ && store_->writable()) {
        // Under the lock, so that the blocks in use match the file another process grows.
        const bool takeLock = lockCount_ == 0;
        if (takeLock) {
            lock();
        }
        refreshSize();
        const auto blocks = static_cast<std::uint32_t>((fileSize_ + kBlockSize - 1) / kBlockSize);
        writeCloseFields(area_, mdxToday(), tags_.size(), blocks);
        store_->writeAt(0, area_.data(), kBlockSize);
        store_->flush();
        if (takeLock) {
            unlock();
        }
    }
    tags_.clear();
}

MdxTag* MdxIndex::tagByName(std::string_view name) {
    for (auto& tag : tags_) {
        if (text::equalIgnoringCase(tag->name(), name)) {
            return tag.get();
        }
    }
    return nullptr;
}

void MdxIndex::refreshSize() {
    fileSize_ = std::max(fileSize_, store_->size());
}

std::size_t MdxIndex::pageLimit() const {
    return static_cast<std::size_t>(fileSize_ / kBlockSize) / header_.blocksPerPage + 2;
}

// The page cache. Shared files: every operation looks at the file's stamp first
// (mdx_index_refresh.cpp), and a look that finds anything changed, or a stamp too recent
// to trust, reads the header area again and empties the cache; so a page comes from the
// cache only while the stamp says that no process has written to the file since the page
// was read. Our own writes go to the cache as well as to the file.
const std::vector<std::uint8_t>& MdxIndex::readPage(std::uint32_t block) {
    if (const auto kept = pages_.find(block); kept != pages_.end()) {
        return kept->second;
    }
    const std::uint64_t offset = std::uint64_t{block} * kBlockSize;
    if (offset >= fileSize_) {
        fileSize_ = store_->size();  // another process may have grown the file
    }
    if (block < header_.headerAreaSize() / kBlockSize || offset >= fileSize_) {
        raiseCorrupt(fileName(), block);
    }
    if (pages_.size() >= kCachedPages) {
        pages_.clear();
    }
    std::vector<std::uint8_t>& page = pages_[block];
    page.assign(header_.pageSize, 0);
    store_->readAt(offset, page.data(), page.size());
    return page;
}

void MdxIndex::forgetPages() {
    pages_.clear();
}

void MdxIndex::writePage(std::uint32_t block, std::span<const std::uint8_t> page) {
    const std::uint64_t offset = std::uint64_t{block} * kBlockSize;
    store_->writeAt(offset, page.data(), page.size());  // the cache follows what was written
    if (const auto kept = pages_.find(block); kept != pages_.end()) {
        kept->second.assign(page.begin(), page.end());
        kept->second.resize(header_.pageSize, 0);
    }
    fileSize_ = std::max<std::uint64_t>(fileSize_, offset + page.size());
    changed_ = true;
}

std::uint32_t MdxIndex::allocatePage() {
    const std::uint32_t block = allocationCursor_;
    allocationCursor_ += header_.blocksPerPage;
    return block;
}

void MdxIndex::lock() {
    if (lockCount_++ > 0 || !options_.shared) {
        return;
    }
    const LockRange range = indexLockRange(options_.lockProtocol);
    if (!waitForDbfLock(
            fileName(), [&] { return store_->tryLock(range.offset, range.length); },
            lockPatience())) {
        lockCount_ = 0;
        raiseLockHeld();
    }
    // Another process may have grown or rebuilt the file, changed the tags, or renamed
    // another file over this one (then the lock just taken is on the old file: take it
    // again on the new one).
    try {
        if (store_->reopenIfRenamed()) {  // the old file and its lock are closed
            ++replacements_;
            lockCount_ = 0;
            lock();
            return;
        }
        lookedAt(store_->stamp());
        reload();
    } catch (...) {
        lockCount_ = 0;
        store_->unlock(range.offset, range.length);
        throw;
    }
}

std::chrono::milliseconds MdxIndex::lockPatience() const {
    return options_.lockPatience ? *options_.lockPatience : dbfLockWaitPolicy().patience;
}

void MdxIndex::raiseLockHeld() const {
    DbfErrorContext context = fileContext(fileName());
    context.detail = dbfLockHeldDetail();
    throw DbfError(DbfErrorKind::LockConflict, formatMessage(kCannotLock, {fileName()}),
                   std::move(context));
}

void MdxIndex::unlock() {
    if (lockCount_ == 0 || --lockCount_ > 0 || !options_.shared) {
        return;
    }
    // Changes reach the file before another process may look; a cursor that only
    // navigates keeps its place.
    for (auto& tag : tags_) {
        if (tag->hasPendingChanges()) {
            tag->release();
        }
    }
    const LockRange range = indexLockRange(options_.lockProtocol);
    if (options_.shared) {
        // What this process wrote under the lock is what it holds in memory.
        lookedAt(store_->stamp());
    }
    store_->unlock(range.offset, range.length);
}

void MdxIndex::waitForWriters() {
    if (!options_.shared || lockCount_ > 0) {
        return;
    }
    const LockRange range = indexLockRange(options_.lockProtocol);
    if (!waitForDbfLock(
            fileName(), [&] { return store_->tryLockShared(range.offset, range.length); },
            lockPatience())) {
        raiseLockHeld();
    }
    store_->unlock(range.offset, range.length);
}

std::vector<MdxTagEntry> MdxIndex::tagEntries() const {
    std::vector<MdxTagEntry> entries;
    for (const auto& tag : tags_) {
        entries.push_back({tag->headerBlock(), tag->name(), tag->keyType()});
    }
    return entries;
}

void MdxIndex::writeHeaderArea(bool clearEntries) {
    writeTagTable(area_, tagEntries(), clearEntries);
    store_->writeAt(0, area_.data(), area_.size());
    fileSize_ = std::max<std::uint64_t>(fileSize_, area_.size());
    changed_ = true;
}

}  // namespace storage::mdx
