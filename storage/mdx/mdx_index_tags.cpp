// Creating, removing and rebuilding tags of an index file.
//
// The file is derived data: the table's records can always rebuild it. What matters is
// that a process dying at any step leaves a file that opens, and whose tag table names
// only complete trees (a tag that is missing is built again by the table layer).
//
// Each of the three holds the index-file lock throughout (on a shared file), so that a
// process that finds the tags changed can wait for the work to end (waitForWriters).
//
// AddTag (new or replacing tag T):
//   A  the old file, complete                       (tag table in memory only changed)
//   B  T's header and node pages appended at the end; the on-disk tag table still names
//      the old tags (an old T included): the new pages are unreferenced
//   C  header area written with the new tag table: T names its new tree; an old T's pages
//      stay unreferenced until the next rebuild
//
// RemoveTag (tag T):
//   A  the old file
//   B  tag table written in place without T (one write of the header area): T's pages
//      are unreferenced
//   C  when no tag is left: the file is rebuilt, i.e. cut to its 2048-byte header
//
// Rebuild:
//   A  the old file, complete
//   B  header area written with a tag count of 0: a valid empty index; every old page
//      is unreferenced
//   C  file cut to the header area: a valid empty index
//   D  each tag's header page and tree appended in turn: still an empty index on disk
//   E  header area written with every tag's new header block and the tag count: complete
//      (and without a note of an interrupted record change: the trees follow the records)
//   A process that dies in B-D leaves an index without tags, which the table layer
//   rebuilds; never a tag table that names missing or half-written pages.
#include <algorithm>
#include <string>

#include "storage/mdx/key_sort.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tree_builder.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

namespace {

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

void checkDefinition(const MdxTagDefinition& d, const std::string& file) {
    if (d.name.empty()) {
        throw DbfError(DbfErrorKind::NotFound, formatMessage(kTagNotFound, {d.name}),
                       fileContext(file));
    }
    if (d.name.size() > kMaxTagNameLength) {
        raiseArgument(kTagNameTooLong, d.name, file);
    }
    if (d.expression.size() > kMaxExpressionLength) {
        raiseArgument(kExpressionTooLong, d.expression, file);
    }
    if (d.forExpression.size() > kMaxForExpressionLength) {
        raiseArgument(kForExpressionTooLong, d.forExpression, file);
    }
    if (!d.forExpression.empty()) {
        raiseArgument(kUnsupportedForExpression, d.forExpression, file);
    }
}

// Runs `work` under the index-file lock of `index`.
template <class Work>
void underLock(MdxIndex& index, Work work) {
    index.lock();
    try {
        work();
    } catch (...) {
        try {
            index.unlock();
        } catch (const DbfError&) {
            // the first error is the one to report
        }
        throw;
    }
    index.unlock();
}

}  // namespace

void MdxIndex::buildTag(MdxTag& tag, const DbfRecordScan& scan, std::uint32_t recordCount,
                        const MdxStatus& status) {
    if (tag.header().hasFor) {
        raiseArgument(kUnsupportedForExpression, tag.header().forExpression, fileName());
    }
    const KeyExpression& expression = tag.keyExpression();
    const MdxTagHeader& h = tag.header();
    KeySort sort(h.keyType, h.keyLength, h.descending, h.unique);
    if (status) {
        status(-1, 1, recordCount);
    }
    const std::size_t imageLength = expression.field().offset + expression.field().width;
    scan([&](std::uint32_t number, const char* image) {
        if (status) {
            status(1, number, 0);
        }
        sort.add(expression.evaluate({reinterpret_cast<const std::uint8_t*>(image), imageLength}),
                 number);
    });
    if (status) {
        status(0, 0, 0);
        status(-1, 2, recordCount);
    }
    std::uint32_t record = 0;
    MdxTreeBuilder builder(tag);
    KeyValue key;
    while (sort.next(key, record)) {
        builder.add(key, record);
        if (status) {
            status(2, static_cast<std::uint32_t>(builder.keysAdded()), 0);
        }
    }
    builder.finish();
    if (status) {
        status(0, 0, 0);
    }
}

void MdxIndex::addTag(const MdxTagDefinition& definition, const DbfRecordScan& scan,
                      std::uint32_t recordCount, const MdxStatus& status) {
    checkDefinition(definition, fileName());
    const KeyExpression expression = KeyExpression::compile(definition.expression, fields());
    underLock(*this, [&] { addTagLocked(definition, expression, scan, recordCount, status); });
}

void MdxIndex::addTagLocked(const MdxTagDefinition& definition, const KeyExpression& expression,
                            const DbfRecordScan& scan, std::uint32_t recordCount,
                            const MdxStatus& status) {
    const std::string name = upperAscii(definition.name);
    auto replaced = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) {
        return text::equalIgnoringCase(t->name(), name);
    });
    if (replaced == tags_.end() && tags_.size() >= kMaxTags) {
        raiseArgument(kTooManyTags, fileName(), fileName());
    }
    for (auto& tag : tags_) {
        tag->release();
    }
    const std::vector<std::uint8_t> savedArea = area_;
    std::unique_ptr<MdxTag> old;
    if (replaced != tags_.end()) {
        old = std::move(*replaced);
        tags_.erase(replaced);
    }
    auto tag = std::make_unique<MdxTag>(*this, name, allocatePage());
    MdxTagHeader h;
    h.keyType = expression.keyType();
    h.keyLength = expression.keyLength();
    h.itemLength = itemLengthFor(h.keyLength);
    h.maxKeys = maxKeysFor(h.itemLength, pageSize());
    h.descending = !definition.ascending;
    h.unique = definition.unique;
    h.expression = definition.expression;
    writePage(tag->headerBlock(), std::vector<std::uint8_t>(pageSize(), 0));
    tag->setHeader(h);
    const std::string lowered = text::lowerCase(name);
    const auto before = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) {
        return text::lowerCase(t->name()) > lowered;
    });
    MdxTag& added = **tags_.insert(before, std::move(tag));
    try {
        buildTag(added, scan, recordCount, status);
    } catch (...) {
        // The tag table on disk was not touched: drop the new tag, keep the old one.
        tags_.erase(std::find_if(tags_.begin(), tags_.end(),
                                 [&](const auto& t) { return t.get() == &added; }));
        if (old) {
            tags_.push_back(std::move(old));
            std::sort(tags_.begin(), tags_.end(), [](const auto& a, const auto& b) {
                return text::lowerCase(a->name()) < text::lowerCase(b->name());
            });
        }
        area_ = savedArea;
        throw;
    }
    writeHeaderArea(true);
}

bool MdxIndex::removeTag(std::string_view name) {
    bool removed = false;
    underLock(*this, [&] { removed = removeTagLocked(name); });
    return removed;
}

bool MdxIndex::removeTagLocked(std::string_view name) {
    const auto found = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) {
        return text::equalIgnoringCase(t->name(), name);
    });
    if (found == tags_.end()) {
        return false;
    }
    for (auto& tag : tags_) {
        tag->release();
    }
    tags_.erase(found);
    writeHeaderArea(false);
    if (tags_.empty()) {
        rebuildLocked([](const DbfRecordVisitor&) {}, 0, {});
    }
    return true;
}

void MdxIndex::rebuild(const DbfRecordScan& scan, std::uint32_t recordCount,
                       const MdxStatus& status) {
    underLock(*this, [&] { rebuildLocked(scan, recordCount, status); });
}

void MdxIndex::rebuildLocked(const DbfRecordScan& scan, std::uint32_t recordCount,
                             const MdxStatus& status) {
    for (auto& tag : tags_) {
        tag->release();
    }
    store_->flush();
    const auto tagTotal = tags_.size();
    writeTagTable(area_, {}, false);
    store_->writeAt(0, area_.data(), area_.size());
    store_->truncate(area_.size());
    forgetPages();
    fileSize_ = area_.size();
    allocationCursor_ = header_.headerAreaSize() / kBlockSize;
    std::vector<std::unique_ptr<MdxTag>> rebuilt;
    try {
        for (std::size_t i = 0; i < tagTotal; ++i) {
            MdxTag& old = *tags_[i];
            MdxTagHeader h = old.header();
            h.rootBlock = h.firstPage = h.lastPage = 0;
            auto tag = std::make_unique<MdxTag>(*this, old.name(), allocatePage());
            tag->setHeader(h);
            tag->writeHeader();
            buildTag(*tag, scan, recordCount, status);
            rebuilt.push_back(std::move(tag));
        }
    } catch (...) {
        // The file says it has no tags (state B-D above); so does this object now.
        tags_.clear();
        throw;
    }
    tags_ = std::move(rebuilt);
    writeChangeNote(area_, std::nullopt);  // every tag now follows the records as they are
    writeHeaderArea(true);
    store_->flush();
}

}  // namespace storage::mdx
