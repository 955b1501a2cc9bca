// Navigation over visible records, Find through a tag, Delete, tags and their options,
// RecordCount, OpenIndex and its name list.

#include <gtest/gtest.h>

#include <filesystem>

#include "dataset_test_support.h"
#include "storage/dataset/index_file_list.h"
#include "storage/platform/engine_error.h"

namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::TempDir;
using datasettest::walk;
using Strings = std::vector<std::string>;

// Exercises the dataset over small tables built in a temporary folder: moving over visible
// records, Find through an open tag, Delete, creating, opening and deleting tags, RecordCount,
// Pack and Zap, and the parsing of index file lists. Most tests build a table with makeTable, open
// it through dataSet, and compare walk's list of first-field values against the order expected.
// errorOf runs an action and turns a thrown DbfError into its message, or "(no error)" if nothing
// was thrown, so refusals are checked by their exact text. Any other exception passes through
// errorOf uncaught.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const storage::DbfError& error) {
        return error.what();
    }
    return "(no error)";
}

// INN table: records 1-5, record 3 deleted.
void makeInnTable(const TempDir& dir) {
    // Two records share the key 2000, and the first of them is the deleted one, so a Find on 2000
    // can only succeed by skipping a deleted match.
    makeTable(dir, "INN.DBF", {{"INN", 'C', 10, 0}, {"NAME", 'C', 8, 0}},
              {{"3000", "c"}, {"1234567890", "a"}, {"2000", "gone"}, {"2000", "b"}, {"5000", "e"}},
              {3});
}

TEST(DataSetOrder, NaturalOrderShowsVisibleRecordsOnly) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    // Physical record 3 is skipped, and the others keep their record order.
    EXPECT_EQ(walk(*table), (Strings{"3000", "1234567890", "2000", "5000"}));
    // Last leaves the final visible record current and sets Eof at the same time.
    table->Last();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->Fields(0).AsString(), "5000");
    table->Next();  // Next on the last visible record keeps it current
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->Fields(0).AsString(), "5000");
    table->First();
    table->Prior();
    EXPECT_TRUE(table->Bof());
    EXPECT_EQ(table->Fields(0).AsString(), "3000");
    EXPECT_EQ(table->RecordCount(), 5u);  // physical count, the deleted record included
    // With exact counting on, RecordCount counts only visible records: 5 - 1 deleted = 4.
    table->SetExactCount(true);
    table->Next();
    EXPECT_EQ(table->RecordCount(), 4u);
    EXPECT_EQ(table->Fields(0).AsString(), "1234567890");  // counting returns to the record
}

TEST(DataSetOrder, FindPartialNearAndPastTheEnd) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    table->OpenIndex(dir.file("INN.mdx"), "ind");
    EXPECT_EQ(table->IndexName(), "IND");
    // Keys compare as characters, so "1234567890" sorts before "2000".
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000", "3000", "5000"}));

    struct Case {
        const char* name;
        std::string key;
        bool exact;
        bool near;
        bool found;
        std::string current;
        bool eof;
    };
    const Case cases[] = {
        {"partial key matches the key it begins", "12345", false, true, true, "1234567890", false},
        {"exact search of a prefix is no match, near stays", "12345", true, true, false,
         "1234567890", false},
        {"exact search without near goes to the end", "12345", true, false, false, "5000", true},
        {"missing key, near: next greater key", "2500", false, true, false, "3000", false},
        {"deleted record skipped: the live 2000", "2000", true, true, true, "2000", false},
        {"past the end: last record and Eof", "9", false, true, false, "5000", true},
        {"trailing blanks do not matter", "3000  ", true, false, true, "3000", false},
    };
    for (const Case& c : cases) {
        // Each case starts from First so that no position carries over from the case before.
        table->First();
        EXPECT_EQ(table->Find(c.key, c.exact, c.near), c.found) << c.name;
        EXPECT_EQ(table->Fields(0).AsString(), c.current) << c.name;
        EXPECT_EQ(table->Eof(), c.eof) << c.name;
        // Only the live 2000 record has NAME "b"; the deleted one has "gone".
        if (c.current == "2000") {
            EXPECT_EQ(table->Fields(1).AsString(), "b") << c.name;
        }
    }
    table->Find("2000", true, false);
    table->Next();
    EXPECT_EQ(table->Fields(0).AsString(), "3000");  // the walk goes on from the found record
}

TEST(DataSetOrder, FindNeedsATag) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    // Find is refused when the dataset has no tag assigned, rather than searching in natural
    // order.
    EXPECT_EQ(errorOf([&] { table->Find("1", false, true); }),
              "No index is assigned for Find operation");
}

TEST(DataSetOrder, DeleteOfTheLastVisibleRecordStepsBack) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    // In tag order the records are 1234567890, 2000, 3000, 5000, so 3000 is a middle record and
    // 5000 is the last one.
    table->Find("3000", true, false);
    table->Delete();  // a middle record: the next one becomes current
    EXPECT_EQ(table->Fields(0).AsString(), "5000");
    EXPECT_FALSE(table->Eof());
    table->Delete();  // the last visible one: the previous visible one, Eof
    EXPECT_EQ(table->Fields(0).AsString(), "2000");
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000"}));
}

TEST(DataSetOrder, UniqueTagKeepsOneEntryPerKeyOtherwiseEvery) {
    TempDir dir;
    // The keys by record are 7, 5, 7, 5, 6, with N giving the record number.
    makeTable(dir, "DUP.DBF", {{"INN", 'C', 10, 0}, {"N", 'C', 2, 0}},
              {{"7", "1"}, {"5", "2"}, {"7", "3"}, {"5", "4"}, {"6", "5"}});
    struct Case {
        const char* name;
        int uniqueness;
        Strings order;  // field N in tag order
        bool unique;
    };
    const Case cases[] = {
        {"unique: first record of each key", 0, {"2", "5", "1"}, true},
        {"non-unique: every record", 1, {"2", "4", "5", "1", "3"}, false},
    };
    for (const Case& c : cases) {
        auto table = dataSet(dir, "DUP.DBF");
        table->Open();
        table->CreateTag(dir.file("DUP.mdx"), "IND", "INN", "", c.uniqueness, 0);
        // CreateTag only writes the tag into the file and leaves it closed; the tag must then be
        // opened with OpenIndex.
        EXPECT_EQ(table->TagCount(), 0u) << c.name << ": no index open after CreateTag";
        table->OpenIndex(dir.file("DUP.mdx"), "IND");
        Strings order;
        for (table->First(); !table->Eof(); table->Next()) {
            order.push_back(table->Fields(1).AsString());
        }
        EXPECT_EQ(order, c.order) << c.name;
        // Tags are numbered from 1, and asking for a number past the last tag gives an empty name.
        EXPECT_EQ(table->TagUnique(1), c.unique) << c.name;
        EXPECT_EQ(table->TagName(1), "IND") << c.name;
        EXPECT_EQ(table->TagExpression(1), "INN") << c.name;
        EXPECT_EQ(table->TagName(2), "") << c.name;
    }
}

TEST(DataSetOrder, AppendAndEditKeepTheTagInStep) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    table->Append();
    table->Fields(0).SetAsString("0001");
    table->Post();
    // Post of an append leaves the new record current, at the head of the tag order.
    EXPECT_EQ(table->Fields(0).AsString(), "0001");  // the new record is current
    table->Find("5000", true, false);
    table->Edit();
    table->Fields(0).SetAsString("1500");
    // Editing a key moves the record within the tag: 5000 becomes 1500, which then sorts after
    // 1234567890.
    table->Post();
    EXPECT_EQ(walk(*table), (Strings{"0001", "1234567890", "1500", "2000", "3000"}));
    table->Close();
    table->Open();  // the index file on disk agrees
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    EXPECT_EQ(walk(*table), (Strings{"0001", "1234567890", "1500", "2000", "3000"}));
}

TEST(DataSetOrder, EditOfARecordLockedElsewhereFails) {
    TempDir dir;
    makeInnTable(dir);
    auto first = dataSet(dir, "INN");
    auto second = dataSet(dir, "INN");
    first->Open();
    second->Open();
    // Edit locks the current record, which after Open is the first one, so the second dataset's
    // Edit of that same record is refused and it stays in Browse.
    first->Edit();
    EXPECT_EQ(errorOf([&] { second->Edit(); }), "Record is locked by another user");
    EXPECT_EQ(second->State(), storage::DbfDataSetState::Browse);
    first->Cancel();
    // Cancel releases the lock, so the second dataset can now edit.
    second->Edit();
    EXPECT_EQ(second->State(), storage::DbfDataSetState::Edit);
    second->Cancel();
}

TEST(DataSetOrder, IndexFileListQuoting) {
    struct Case {
        const char* list;
        Strings names;
    };
    // Semicolons, commas and blanks all separate names, double quotes keep separators inside a
    // name, and empty pieces are dropped.
    const Case cases[] = {
        {"a.mdx; b.mdx", {"a.mdx", "b.mdx"}},
        {"a.mdx,b.mdx c.mdx", {"a.mdx", "b.mdx", "c.mdx"}},
        {"\"my index; 1,2.mdx\";b", {"my index; 1,2.mdx", "b"}},
        {" ;; ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storage::splitIndexFileList(c.list), c.names) << c.list;
    }
    // A bare name is placed in the given folder and gets .ndx; a name that already has a folder
    // and an extension is kept as it is.
    EXPECT_EQ(storage::resolveIndexFileName("idx", "/f/"), "/f/idx.ndx");
    EXPECT_EQ(storage::resolveIndexFileName("/g/idx.mdx", "/f/"), "/g/idx.mdx");
}

TEST(DataSetOrder, OpenIndexOpensEveryListedFileOnce) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    table->CreateTag(dir.file("by inn.mdx"), "BYINN", "INN", "", 1, 0);
    table->CreateTag(dir.file("NAMES.mdx"), "BYNAME", "NAME", "", 1, 0);
    // The first name is quoted because it contains a blank. Tag names match regardless of case, so
    // "byname" selects BYNAME.
    table->OpenIndex("\"by inn.mdx\"; NAMES.mdx", "byname");
    EXPECT_EQ(table->TagCount(), 2u);
    EXPECT_EQ(table->TagName(1), "BYINN");
    EXPECT_EQ(table->TagName(2), "BYNAME");
    // The walk follows the NAME values a, b, c and e, so the first-field values come out in that
    // order.
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000", "3000", "5000"}));  // a, b, c, e
    // Names that differ only in case count as the same file, so the second one in the list is
    // refused, and the message names that second spelling.
    EXPECT_EQ(errorOf([&] { table->OpenIndex("NAMES.mdx, names.MDX", ""); }),
              "Index file " + dir.file("names.MDX") + " already open");
    EXPECT_EQ(errorOf([&] { table->OpenIndex("NAMES.mdx", "NOPE"); }),
              "Cannot find index tag NOPE");
    EXPECT_EQ(errorOf([&] { table->OpenIndex("MISSING.mdx", ""); }),
              "Cannot find file " + dir.file("MISSING.mdx"));
}

TEST(DataSetOrder, IndexFilesAndIndexNameSetBeforeOpening) {
    TempDir dir;
    makeInnTable(dir);
    {
        auto builder = dataSet(dir, "INN");
        builder->Open();
        builder->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    }
    auto table = dataSet(dir, "INN");
    table->SetIndexFiles({"INN.mdx", "inn.MDX"});  // a file listed twice is opened once
    // The tag name matches regardless of case.
    table->SetIndexName("ind");
    table->Open();
    EXPECT_EQ(table->TagCount(), 1u);
    // Open with an index name set starts on the first record in tag order, not on physical record
    // 1.
    EXPECT_EQ(table->Fields(0).AsString(), "1234567890") << "the first record in tag order";
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000", "3000", "5000"}));
    // Clearing the index name returns the open dataset to natural order without reopening it.
    table->SetIndexName("");
    EXPECT_EQ(walk(*table), (Strings{"3000", "1234567890", "2000", "5000"}));
}

TEST(DataSetOrder, DeleteTagLeavesNaturalOrderAndClosesAnEmptyFile) {
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN");
    table->Open();
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    table->DeleteTag(dir.file("INN.mdx"), "NOPE");  // ignored
    EXPECT_EQ(table->TagCount(), 1u);
    // The tag name matches regardless of case. Deleting the assigned tag also clears IndexName.
    table->DeleteTag(dir.file("INN.mdx"), "ind");
    EXPECT_EQ(table->IndexName(), "");
    EXPECT_EQ(table->TagCount(), 0u);
    // The file that has lost its only tag is closed but stays on disk.
    EXPECT_TRUE(std::filesystem::exists(dir.file("INN.mdx")));
    EXPECT_EQ(walk(*table), (Strings{"3000", "1234567890", "2000", "5000"}));
}

TEST(DataSetOrder, PackNeedsTheTableToItselfAndReportsProgress) {
    TempDir dir;
    makeInnTable(dir);
    {
        // A dataset that shares the table is refused both Pack and Zap.
        auto shared = dataSet(dir, "INN");
        shared->Open();
        EXPECT_EQ(errorOf([&] { shared->Pack(); }),
                  "Pack requires full access to file " + dir.file("INN.DBF"));
        EXPECT_EQ(errorOf([&] { shared->Zap(); }),
                  "Zap requires full access to file " + dir.file("INN.DBF"));
    }
    // The third argument is what these tests use for a dataset that holds the table alone.
    auto table = dataSet(dir, "INN", true);
    table->Open();
    std::vector<std::string> phases;  // the starts and ends of the build's two phases
    table->SetOnStatus([&](const storage::DbfStatus& status) {
        // Progress reports are ignored, so only the start and end of each phase are recorded.
        if (status.kind != storage::DbfStatusKind::Progress) {
            phases.push_back((status.kind == storage::DbfStatusKind::Start ? "start " : "end ") +
                             std::to_string(status.phase));
        }
    });
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    EXPECT_EQ(phases, (Strings{"start 1", "end 1", "start 2", "end 2"}));
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    std::vector<storage::DbfStatusKind> kinds;
    table->SetOnStatus([&](const storage::DbfStatus& status) {
        EXPECT_EQ(status.work, storage::DbfWork::Pack);
        kinds.push_back(status.kind);
    });
    // Pack removes deleted record 3, which brings the physical count from 5 to 4, and keeps the
    // open tag assigned.
    table->Pack();
    EXPECT_EQ(table->RecordCount(), 4u);
    EXPECT_EQ(table->IndexName(), "IND");
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000", "3000", "5000"}));
    // At least three reports arrive, the first a Start and the last an End.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), storage::DbfStatusKind::Start);
    EXPECT_EQ(kinds.back(), storage::DbfStatusKind::End);
    // Zap leaves the table empty with Eof and Bof both set, and Find then fails even with near
    // set.
    table->Zap();
    EXPECT_EQ(table->RecordCount(), 0u);
    EXPECT_TRUE(table->Eof() && table->Bof());
    EXPECT_FALSE(table->Find("1", false, true));
}

TEST(DataSetOrder, ClosedDataSetRefusesRecordCountAndNumber) {
    TempDir dir;
    // An empty table name gives a dataset that is never opened, so record queries on it are
    // refused.
    auto table = dataSet(dir, "");
    EXPECT_EQ(errorOf([&] { table->RecordCount(); }),
              "Cannot perform this operation on a closed dataset");
    EXPECT_EQ(errorOf([&] { table->RecNo(); }),
              "Cannot perform this operation on a closed dataset");
    EXPECT_EQ(errorOf([&] { table->Open(); }), "Table name missing");
    table->SetTableName("NONE");
    // A table name without an extension is looked for as a .DBF in the dataset's folder.
    EXPECT_EQ(errorOf([&] { table->Open(); }), "Cannot find file " + dir.file("NONE.DBF"));
}

TEST(DataSetOrder, AnExclusiveDataSetOpensItsIndexAgain) {
    // The index files open are closed before the list is opened: an exclusive dataset
    // holds its files alone, and would otherwise be refused its own file.
    TempDir dir;
    makeInnTable(dir);
    auto table = dataSet(dir, "INN", true);
    table->Open();
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    // The same file is opened again in a single call without being refused as already open.
    EXPECT_NO_THROW(table->OpenIndex(dir.file("INN.mdx"), "IND")) << "a second OpenIndex";
    table->Close();
    table->Open();  // with the index files of the last OpenIndex
    EXPECT_NO_THROW(table->OpenIndex(dir.file("INN.mdx"), "IND")) << "after reopening";
    EXPECT_EQ(walk(*table), (Strings{"1234567890", "2000", "3000", "5000"}));
    EXPECT_EQ(errorOf([&] { table->OpenIndex(dir.file("NONE.mdx"), "IND"); }),
              "Cannot find file " + dir.file("NONE.mdx"));
    // The failed OpenIndex leaves the tag that was open before still assigned.
    EXPECT_EQ(table->IndexName(), "IND") << "a list that cannot be opened changes nothing";
}

}  // namespace
