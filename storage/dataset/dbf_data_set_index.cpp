// Index files and tags of a dataset: OpenIndex and IndexName, Find through the current
// tag, CreateTag / DeleteTag and the tag list. Only ".mdx" files are carried.

#include <algorithm>

#include "storage/dataset/dbf_data_set.h"
#include "storage/dataset/index_file_list.h"
#include "storage/dbf/dbf_errors.h"
#include "storage/dbf/dbf_number.h"
#include "storage/mdx/key_expression.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/text/code_page.h"
#include "storage/text/letter_case.h"

namespace storage {

namespace {

// Fills the message pattern with the single argument and records the file in the error context, so
// every caller reports the path that failed.
[[noreturn]] void raise(DbfErrorKind kind, const char* pattern, const std::string& argument,
                        const std::string& file) {
    DbfErrorContext context;
    context.file = file;
    throw DbfError(kind, formatMessage(pattern, {argument}), context);
}

// Strips only blanks at both ends, not tabs. An all-blank or empty text gives an empty string; "
// AB " gives "AB".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Changes only the bytes a to z; every other byte, including non-ASCII letters, stays as it is.
std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The name must be longer than the four-character extension, so ".mdx" on its own is rejected. The
// comparison ignores case, so "A.MDX" passes.
bool isMdx(const std::string& path) {
    return path.size() > 4 && text::equalIgnoringCase(path.substr(path.size() - 4), ".mdx");
}

}  // namespace

// The handler owns the index set and indexSet_ only points into it, so both are cleared together.
// Afterwards the handler reads in natural record order.
void DbfDataSet::closeIndexFiles() {
    indexSet_ = nullptr;
    handler_->setIndexSet(nullptr);
    handler_->selectNaturalOrder();
}

void DbfDataSet::openIndexFiles(const std::vector<std::string>& names, bool failWhenOpen) {
    // The list is checked whole before anything is closed; the files open now have to be
    // closed before the list is opened (an exclusive dataset's files are its own alone).
    const std::string folder = tableFolder();
    // Collects the resolved paths of the whole list. Duplicates are detected ignoring case, so
    // "a.mdx" and "A.MDX" in one list count as the same file.
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        const std::string path = resolveIndexFileName(name, folder);
        const bool listed = std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
            return text::equalIgnoringCase(p, path);
        });
        // A repeated file raises only when failWhenOpen is set; otherwise the repeat is skipped
        // and the first occurrence is kept.
        if (listed) {
            if (failWhenOpen) {
                raise(DbfErrorKind::Argument, dbf::kIndexAlreadyOpen, path, path);
            }
            continue;
        }
        // Existence is checked before the extension, so a missing "x.ndx" is reported as not found
        // rather than as not an .mdx file.
        if (!platform::exists(path)) {
            raise(DbfErrorKind::NotFound, dbf::kCannotFindFile, path, path);
        }
        if (!isMdx(path)) {
            raise(DbfErrorKind::Argument, dbf::kNotAnMdxFile, path, path);
        }
        paths.push_back(path);
    }
    // The current files are closed only after every name has passed its checks, so an error above
    // leaves the open files untouched.
    closeIndexFiles();
    auto set = std::make_unique<mdx::MdxIndexSet>(TablePath(), handler_->fields());
    for (const std::string& path : paths) {
        set->openFile(path, mdx::indexOptionsFor(*handler_));
        markWhenProductionIndex(path);
    }
    // When nothing was opened, as with an empty list, no set is handed over: indexSet_ stays null
    // and the temporary set is destroyed at scope end.
    if (set->fileCount() > 0) {
        indexSet_ = set.get();
        // The raw pointer is taken before the move, because after the move the unique_ptr can no
        // longer be relied on to hold it.
        handler_->setIndexSet(std::move(set));
    }
}

void DbfDataSet::markWhenProductionIndex(const std::string& indexPath) {
    // A production index opened or built on a table that does not know it yet: the table
    // header says so from now on, so that the index is kept and opened again. Both paths
    // come from the table's folder as the dataset resolves it (the handler's own name is
    // made absolute, an index path in a relative folder is not).
    if (!readOnly_ && text::equalIgnoringCase(indexPath, mdx::productionIndexPath(TablePath()))) {
        mdx::markProductionIndex(*handler_);
    }
}

// Duplicates in the list raise here because failWhenOpen is true. indexFiles_ is updated only
// after the files open. An unknown tag name then raises from selectIndexName while the new files
// stay open and listed.
void DbfDataSet::OpenIndex(const std::string& indexFiles, const std::string& tagName) {
    requireOpen();
    checkBusy();
    postPending();
    const std::vector<std::string> names = splitIndexFileList(indexFiles);
    openIndexFiles(names, true);
    indexFiles_ = names;
    selectIndexName(tagName);
}

// A blank name drops the current tag and returns to natural order without moving the record
// pointer. Any other name is trimmed and upper-cased before the lookup.
void DbfDataSet::selectIndexName(const std::string& name) {
    const std::string wanted = upperAscii(trimmed(name));
    if (wanted.empty()) {
        if (indexSet_ != nullptr) {
            indexSet_->setCurrentTag(nullptr);
        }
        handler_->selectNaturalOrder();
        indexName_.clear();
        return;
    }
    if (indexSet_ != nullptr) {
        indexSet_->refreshAll();
    }
    // Without an index set, every non-blank name raises kTagNotFound against the table path.
    mdx::MdxTag* tag = indexSet_ != nullptr ? indexSet_->findTag(wanted) : nullptr;
    if (tag == nullptr) {
        raise(DbfErrorKind::NotFound, mdx::kTagNotFound, wanted, TablePath());
    }
    indexSet_->setCurrentTag(tag);
    handler_->setReadAhead(false);
    indexName_ = wanted;
    // Tries to stay on the current record. With a record current and the dataset not both at BOF
    // and EOF, the tag is synced to that record's key. If that succeeds the flags are cleared and
    // the pointer stays; otherwise the dataset moves to First().
    const std::uint32_t n = RecNo();
    if (n > 0 && !(eof_ && bof_) &&
        tag->syncToRecord(n, indexSet_->keyOf(handler_->recordBuffer()))) {
        eof_ = bof_ = false;
        return;
    }
    First();
}

// Without an index set there are no tags, so the count is 0.
std::size_t DbfDataSet::TagCount() const {
    return indexSet_ != nullptr ? indexSet_->tagCount() : 0;
}

// Tags are numbered from 1 here, so n = 1 asks for tagAt(0). n = 0 or no index set gives an empty
// name.
std::string DbfDataSet::TagName(std::size_t n) const {
    mdx::MdxTag* tag = n > 0 && indexSet_ != nullptr ? indexSet_->tagAt(n - 1) : nullptr;
    return tag != nullptr ? tag->name() : std::string();
}

std::string DbfDataSet::TagExpression(std::size_t n) const {
    mdx::MdxTag* tag = n > 0 && indexSet_ != nullptr ? indexSet_->tagAt(n - 1) : nullptr;
    return tag != nullptr ? tag->expression() : std::string();
}

bool DbfDataSet::TagUnique(std::size_t n) const {
    mdx::MdxTag* tag = n > 0 && indexSet_ != nullptr ? indexSet_->tagAt(n - 1) : nullptr;
    return tag != nullptr && tag->unique();
}

// Returns true only when the reached record's key matches. With isNear the dataset stays on the
// reached record even without a match; otherwise a miss leaves it on the last record.
bool DbfDataSet::Find(const std::string& key, bool isExact, bool isNear) {
    requireOpen();
    checkBusy();
    postPending();
    if (indexSet_ == nullptr || !indexSet_->hasCurrentTag()) {
        DbfErrorContext context;
        context.file = TablePath();
        throw DbfError(DbfErrorKind::State, dbf::kNoIndexForFind, context);
    }
    // Another process may have rebuilt or replaced the index or the table since the last
    // operation: the tag is found again by name, the table file again by its name.
    indexSet_->refresh();
    handler_->refreshHeader();
    // An empty table returns false without repositioning.
    if (handler_->recordCount() == 0) {
        return false;
    }
    mdx::MdxTag& tag = *indexSet_->currentTag();
    mdx::KeyValue wanted;
    // The key is built by the tag's key type. For N, text that does not parse seeks 0.0, so "abc"
    // behaves like "0". Character keys are converted to DOS Cyrillic when translate_ is set.
    switch (tag.keyType()) {
        case 'N':
            wanted = mdx::KeyValue::numeric(parseDbfNumber(key).value_or(0.0));
            break;
        case 'D':
            wanted = mdx::KeyValue::date(mdx::julianDayOfText(key));
            break;
        default:
            wanted = mdx::KeyValue::character(translate_ ? text::cp1251ToCp866(key) : key);
    }
    wanted = mdx::normaliseKey(wanted, tag.keyType());

    // seek returns a record number, or 0 for none. A record that fails checkIndexedRecord triggers
    // a fresh seek at most twice. On the third failure ++replaced reaches 3, so the loop goes to
    // that record anyway. Records that are not visible are skipped with next().
    std::uint32_t n = indexSet_->seek(wanted, isExact);
    for (int replaced = 0; n != 0;) {
        if (!handler_->checkIndexedRecord(n) && ++replaced < 3) {
            n = indexSet_->seek(wanted, isExact);  // in the files that replaced the old ones
            continue;
        }
        handler_->go(static_cast<std::int32_t>(n));
        if (handler_->isVisible()) {
            break;
        }
        n = indexSet_->next();
    }
    // Running past the last key leaves the dataset on its last record.
    if (n == 0) {  // past the end
        Last();
        return false;
    }
    const mdx::KeyValue reached = indexSet_->keyOf(handler_->recordBuffer());
    // Exact key comparison comes first. For a non-exact search on character keys a prefix also
    // matches: searching "SMI" and reaching "SMITH" returns true.
    bool match = mdx::compareKeys(wanted, reached, mdx::PrefixResult::Less, false) == 0;
    if (!match && !isExact && wanted.kind == mdx::KeyKind::Character &&
        reached.kind == mdx::KeyKind::Character) {
        match = reached.bytes.starts_with(wanted.bytes);
    }
    if (match || isNear) {
        eof_ = bof_ = false;
        return match;
    }
    Last();
    return false;
}

// Reads records 1 to recordCount with read-ahead on, then restores the caller's read-ahead
// setting. A record whose first byte is a blank is passed to the visitor. Other records are passed
// only when useDeleted_ is set.
void DbfDataSet::scanVisible(const DbfRecordVisitor& visit) {
    const bool readAheadBefore = handler_->readAheadOn();
    handler_->setReadAhead(true);
    handler_->refreshHeader();
    // The buffer is one byte longer than the record and starts filled with blanks.
    std::vector<char> record(handler_->recordLength() + 1, ' ');
    const std::uint32_t count = handler_->recordCount();
    for (std::uint32_t n = 1; n <= count; ++n) {
        handler_->readRecordInto(n, record.data());
        if (record[0] == ' ' || useDeleted_) {
            visit(n, record.data());
        }
    }
    handler_->setReadAhead(readAheadBefore);
}

void DbfDataSet::CreateTag(const std::string& indexFile, const std::string& tagName,
                           const std::string& keyExpression, const std::string& forExpression,
                           int uniqueness, int order) {
    requireOpen();
    checkBusy();
    postPending();
    // busy_ is held for the whole build. BusyEnd clears it on every exit, including when an
    // exception leaves the method.
    busy_ = true;
    struct BusyEnd {
        bool& busy;
        ~BusyEnd() { busy = false; }
    } busyEnd{busy_};

    // Every index file is closed and both the file list and the tag name are forgotten. After
    // CreateTag the dataset reads in natural order until OpenIndex is called again.
    closeIndexFiles();
    indexFiles_.clear();
    indexName_.clear();
    std::string path = resolveIndexFileName(indexFile, tableFolder());
    if (!isMdx(path)) {
        raise(DbfErrorKind::Argument, dbf::kNotAnMdxFile, path, path);
    }
    // A blank tag name raises kTagNotFound before anything is built.
    if (trimmed(tagName).empty()) {
        raise(DbfErrorKind::NotFound, mdx::kTagNotFound, tagName, path);
    }
    mdx::MdxOpenOptions options = mdx::indexOptionsFor(*handler_);
    options.createIfMissing = true;  // its header names the table as indexOptionsFor does
    auto file = mdx::MdxIndex::open(path, std::move(options));

    mdx::MdxTagDefinition definition;
    definition.name = trimmed(tagName);
    definition.expression = keyExpression;
    definition.forExpression = forExpression;
    // uniqueness 0 means unique and any other value means not unique. order 0 or 7 means ascending
    // and anything else descending, so order 1 builds a descending tag.
    definition.unique = uniqueness == 0;
    definition.ascending = order == 0 || order == 7;
    handler_->refreshHeader();
    const std::uint32_t count = handler_->recordCount();
    std::uint32_t phaseTotal = count;
    int phase = 1;  // 1 reading the records, 2 writing the tag
    // The builder signals through a: a < 0 starts phase b with total c; a == 0 ends the current
    // phase, reporting its total as both position and total; a > 0 reports position b, passing a
    // where the phase goes.
    const mdx::MdxStatus status = [&](int a, std::uint32_t b, std::uint32_t c) {
        if (a < 0) {
            phaseTotal = c;
            phase = static_cast<int>(b);
            report(DbfWork::IndexBuild, DbfStatusKind::Start, phase, 0, c);
        } else if (a == 0) {
            report(DbfWork::IndexBuild, DbfStatusKind::End, phase, phaseTotal, phaseTotal);
        } else {
            report(DbfWork::IndexBuild, DbfStatusKind::Progress, a, b, phaseTotal);
        }
    };
    // On failure the new file is closed before the exception is rethrown. busy_ is then cleared by
    // BusyEnd.
    try {
        file->addTag(
            definition, [this](const DbfRecordVisitor& visit) { scanVisible(visit); }, count,
            status);
    } catch (...) {
        file->close();
        throw;
    }
    file->close();
    markWhenProductionIndex(path);
    busy_ = false;
    First();
}

// The index-file argument is ignored; the tag is looked up only among the open files. With no set
// or an unknown name, the call returns silently.
void DbfDataSet::DeleteTag(const std::string& /*indexFile*/, const std::string& tagName) {
    requireOpen();
    checkBusy();
    postPending();
    if (indexSet_ == nullptr) {
        return;
    }
    mdx::MdxTag* tag = indexSet_->findTag(tagName);
    if (tag == nullptr) {
        return;
    }
    // Deleting the current tag first drops it, which puts the dataset in natural order.
    if (tag == indexSet_->currentTag()) {
        selectIndexName("");
    }
    mdx::MdxIndex& file = tag->index();
    const std::string name = tag->name();
    file.removeTag(name);
    // An index file left with no tags is closed and taken out of the set. The loop finds it by
    // address, because the tag only gives back a reference.
    if (file.tagCount() == 0) {
        for (std::size_t i = 0; i < indexSet_->fileCount(); ++i) {
            if (&indexSet_->file(i) == &file) {
                indexSet_->closeFile(i);
                break;
            }
        }
    }
}

}  // namespace storage
