// dbftool check TABLE: checks the table's file, then every tag of its production index
// against the table.
// The file: a head that does not add up (the engine refuses to open it: its message and
// what is wrong), the header's record count against the records the file holds, a record
// cut short at the end, deletion flags neither " " nor "*" (table_condition.h).
// The index: a file that cannot be read as one (an empty file included) is a problem.
// The tags: the tree (order, counts, branch keys, depth, no page reached twice, no leaf
// entry without a record number) and the records (every live record's key present once;
// a unique tag: one entry per distinct key, held by the lowest record; no entry for a
// record that does not give its key or lies beyond the table).
// Prints each problem on a line and exits 1 when there is one; otherwise one line per
// tag with its entry count. The files are read without locks: run it when no program
// is writing the table, or a write in progress may show as a problem.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_condition.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

namespace {

void print(const std::string& utf8) {
    const std::string line = utf8 + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

std::uint32_t countEntries(storage::mdx::MdxTag& tag) {
    std::uint32_t entries = 0;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        ++entries;
    }
    return entries;
}

// The problems of one tag (keys in the table's code page); an error while reading it is
// one of them.
std::vector<std::string> checkTag(storage::mdx::MdxTag& tag, storage::DbfHandler& table) {
    std::vector<std::string> problems;
    try {
        problems = storage::mdx::checkTagTree(tag);
        if (problems.empty()) {
            problems =
                storage::mdx::checkTagRecords(tag, table.recordScan(true), table.recordCount());
        }
    } catch (const storage::DbfError& error) {
        problems.push_back("tag " + tag.name() + ": " + error.what());
    }
    return problems;
}

}  // namespace

int runCheck(const Args& args) {
    if (args.size() != 1) {
        throw UsageError{"expects TABLE"};
    }
    storage::DbfHandler table(fromUtf8(args[0]), true, false);
    try {
        table.open();
    } catch (const storage::DbfError& error) {
        if (error.kind() != storage::DbfErrorKind::Corrupt) {
            throw;
        }
        // a head that does not add up: what the engine found is the problem
        print(toUtf8(error.what()));
        if (!error.context().detail.empty()) {
            print(toUtf8(error.context().detail));
        }
        return kProblem;
    }
    const TableText text(table);
    std::vector<std::string> problems = fileSizeProblems(table);  // UTF-8
    for (std::string& problem : deletionFlagProblems(table)) {
        problems.push_back(std::move(problem));
    }
    const std::string path = storage::mdx::productionIndexPath(table.fileName());
    const bool marked = storage::mdx::marksProductionIndex(table);
    if (!storage::platform::exists(path)) {
        if (marked) {
            problems.push_back(
                toUtf8("the table's header names a production index, but " + path + " is missing"));
        }
        for (const std::string& line :
             problems.empty() ? std::vector<std::string>{"no production index"} : problems) {
            print(line);
        }
        return problems.empty() ? kOk : kProblem;
    }
    if (!marked) {
        problems.push_back(toUtf8("the table's header does not name " + path +
                                  " (byte 28 is 0): its tags are not kept in step"));
    }
    std::unique_ptr<storage::mdx::MdxIndex> index;
    try {
        index = storage::mdx::MdxIndex::open(path, storage::mdx::indexOptionsFor(table));
        if (index->store().size() == 0) {
            // the engine would take it for a new index: beside a table it has lost its tags
            index.reset();
            problems.push_back(toUtf8("Index file " + path + " is corrupted (the file is empty)"));
        }
    } catch (const storage::DbfError& error) {
        std::string problem = error.what();
        if (!error.context().detail.empty()) {
            problem += " (" + error.context().detail + ")";
        }
        problems.push_back(toUtf8(problem));
    }
    std::vector<std::string> summary;
    if (index && index->tagCount() == 0) {
        summary.push_back("no tags");
    }
    for (std::size_t t = 0; index && t < index->tagCount(); ++t) {
        storage::mdx::MdxTag& tag = index->tagAt(t);
        const std::vector<std::string> found = checkTag(tag, table);
        for (const std::string& problem : found) {
            problems.push_back(text.fromTable(problem));
        }
        if (found.empty()) {
            summary.push_back(toUtf8("tag " + tag.name() + " on " + tag.expression() + ": " +
                                     std::to_string(countEntries(tag)) + " entries"));
        }
    }
    for (const std::string& line : problems.empty() ? summary : problems) {
        print(line);
    }
    return problems.empty() ? kOk : kProblem;
}

}  // namespace dbftool
