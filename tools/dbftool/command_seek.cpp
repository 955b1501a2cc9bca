// dbftool seek TABLE TAG KEY... [--deleted]: finds keys in a tag of the production index
// as the programs' Find does (a partial key, staying on the next greater key): one line
// per key, tab-separated: the key, then "found" and the record number when a record's
// key begins with it, "near" and the record number of the next greater key, or "eof".
// Deleted records are passed over unless --deleted is given.
#include <charconv>
#include <cstdio>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/key_expression.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_production_index.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"
#include "tools/dbftool/tag_end.h"

namespace dbftool {

namespace {

// The search key for a tag of type `keyType`: table text for "C", a number for "N", a
// date written yyyymmdd for "D".
storage::mdx::KeyValue searchKey(char keyType, const std::string& word, const TableText& text) {
    if (keyType == 'N') {
        double value = 0;
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, value);
        if (word.empty() || result.ec != std::errc{} || result.ptr != end) {
            throw UsageError{"not a number: " + word};
        }
        return storage::mdx::KeyValue::numeric(value);
    }
    if (keyType == 'D') {
        const double day = storage::mdx::julianDayOfText(word);
        if (day == 0) {
            throw UsageError{"not a date (yyyymmdd): " + word};
        }
        return storage::mdx::KeyValue::date(day);
    }
    return storage::mdx::KeyValue::character(text.toTable(word));
}

}  // namespace

int runSeek(const Args& args) {
    bool deleted = false;
    Args words;
    for (const std::string& arg : args) {
        if (arg == "--deleted") {
            deleted = true;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() < 3) {
        throw UsageError{"expects TABLE TAG KEY... [--deleted]"};
    }
    const std::string tagName = fromUtf8(words[1]);
    storage::DbfHandler table(fromUtf8(words[0]), true, false);
    table.open();
    table.setUseDeleted(deleted);
    storage::mdx::MdxIndexSet* indexes =
        storage::mdx::attachProductionIndex(table, storage::mdx::ProductionIndexUse::Read);
    if (indexes == nullptr) {
        throw storage::DbfError(storage::DbfErrorKind::NotFound,
                                storage::formatMessage(storage::mdx::kTagNotFound, {tagName}),
                                storage::mdx::fileContext(table.fileName()));
    }
    indexes->selectTag(tagName);
    table.setReadAhead(false);
    const char keyType = indexes->currentTag()->keyType();
    const TableText text(table);
    std::string line;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const storage::mdx::KeyValue key =
            storage::mdx::normaliseKey(searchKey(keyType, words[i], text), keyType);
        const std::uint32_t entry = indexes->seek(key, false);
        if (entry != 0) {
            // a number the table has, else the index's error naming the record number
            table.checkIndexedRecord(entry);
            table.go(static_cast<std::int32_t>(entry));
            if (!table.isVisible()) {
                table.go(storage::kDbfGoNext);  // on along the tag to a visible record
            }
        }
        if (entry == 0 || table.eof()) {
            requireEndOfTag(*indexes);  // not a damaged entry taken for the end
        }
        line = words[i];
        if (entry == 0 || table.eof()) {
            line += "\teof\n";
        } else {
            const bool match =
                storage::mdx::compareKeys(key, indexes->keyOf(table.recordBuffer()),
                                          storage::mdx::PrefixResult::Equal, false) == 0;
            line += match ? "\tfound\t" : "\tnear\t";
            line += std::to_string(table.recordNumber());
            line += '\n';
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? kOk : kEngine;
}

}  // namespace dbftool
