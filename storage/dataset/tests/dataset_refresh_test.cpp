// Two real processes on one table and its production index: a reader keeps a shared
// dataset open on tag IND and walks and seeks in a loop, while this process changes what
// it reads underneath: rebuilds the tag as the table layer does (remove, create), appends
// and deletes rows, adds a second tag, removes the tag and creates it again a moment
// later, and replaces table and index by renames of new files. After each change the
// reader's next walk and seeks must show exactly the new rows; in between it must never
// show a wrong record (a key out of order, a record that is not the key's) or raise
// anything but a lock conflict. The reader is this test program run again with a switch
// (a disabled test selected by name).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "dataset_test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/child_process.h"

using namespace storagetest;
using namespace datasettest;

namespace {

const std::vector<storage::DbfNewField> kFields = {{"ID", 'C', 10, 0}, {"NAME", 'C', 20, 0}};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string idOf(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "R%05d", n);
    return id;
}

std::string nameOf(const std::string& id) {
    return "N" + id;
}

void writeLines(const std::string& path, const std::set<std::string>& lines) {
    const std::string work = path + ".part";
    {
        std::ofstream out(work);
        for (const std::string& line : lines) {
            out << line << '\n';
        }
    }
    std::filesystem::rename(work, path);
}

std::set<std::string> readLines(const std::string& path) {
    std::set<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.insert(line);
    }
    return lines;
}

std::unique_ptr<storage::DbfDataSet> openShared(const std::string& folder) {
    auto table = std::make_unique<storage::DbfDataSet>();
    table->SetDatabaseName(folder);
    table->SetTableName("SVOGVR.DBF");
    table->SetTranslateASCII(false);
    table->Open();
    return table;
}

// Makes folder/SVOGVR.DBF with the rows `ids` and tag IND on ID in SVOGVR.mdx.
void makeTable(const std::string& folder, const std::set<std::string>& ids) {
    storage::DbfTableBuilder::create(folder + "/SVOGVR.DBF", kFields);
    auto table = openShared(folder);
    for (const std::string& id : ids) {
        table->Append();
        table->Fields(0).SetAsString(id);
        table->Fields(1).SetAsString(nameOf(id));
        table->Post();
    }
    table->CreateTag("SVOGVR.mdx", "IND", "ID", "", 0, 0);
}

// One walk of the whole tag and a few Finds. Returns the IDs walked; records every wrong
// answer in `faults`.
std::set<std::string> look(storage::DbfDataSet& table, std::mt19937& random,
                           std::vector<std::string>& faults) {
    std::set<std::string> ids;
    std::string before;
    for (table.First(); !table.Eof(); table.Next()) {
        const std::string id = table.Fields(0).AsString();
        if (table.Fields(1).AsString() != nameOf(id)) {
            faults.push_back("record of another key under " + id);
        }
        if (!before.empty() && id <= before) {
            faults.push_back("walk went from " + before + " to " + id + " (record " +
                             std::to_string(table.RecNo()) + ")");
        }
        before = id;
        ids.insert(id);
    }
    for (int i = 0; i < 5 && !ids.empty(); ++i) {
        auto at = ids.begin();
        std::advance(at, static_cast<long>(random() % ids.size()));
        const std::string prefix = at->substr(0, 5);
        if (table.Find(prefix, false, true) &&
            table.Fields(0).AsString().substr(0, prefix.size()) != prefix) {
            faults.push_back("Find " + prefix + " matched " + table.Fields(0).AsString());
        }
    }
    return ids;
}

}  // namespace

// Child: walks and seeks until told to stop. Whenever the parent has published the rows
// of a finished change (expected-K), the next look must show exactly those; it then
// acknowledges (ack-K). Exit status 0 when every look was right.
TEST(DataSetRefreshChild, DISABLED_WalkAndSeek) {
    const std::string folder = env("REFRESH_FOLDER");
    std::mt19937 random(7);
    std::vector<std::string> faults;
    auto table = openShared(folder);
    table->OpenIndex("SVOGVR.mdx", "IND");
    writeLines(folder + "/ready", {});
    int step = 1;
    int looks = 0;
    while (!std::filesystem::exists(folder + "/stop") && faults.size() < 20) {
        const std::string expected = folder + "/expected-" + std::to_string(step);
        const bool settled = std::filesystem::exists(expected);
        try {
            const std::set<std::string> ids = look(*table, random, faults);
            ++looks;
            if (settled) {
                if (ids != readLines(expected)) {
                    faults.push_back("after change " + std::to_string(step) + " the walk shows " +
                                     std::to_string(ids.size()) + " rows, not the rows expected");
                }
                writeLines(folder + "/ack-" + std::to_string(step), {});
                ++step;
            }
        } catch (const storage::DbfError& e) {
            if (e.kind() != storage::DbfErrorKind::LockConflict) {
                faults.push_back(std::string("error: ") + e.what() + " (" + e.context().detail +
                                 ") at step " + std::to_string(step));
            }
        }
    }
    for (const std::string& f : faults) {
        ADD_FAILURE() << f;
    }
    EXPECT_GT(looks, step) << "the reader looked between the changes too";
}

TEST(DataSetRefresh, AReaderSeesEveryChangeOfTheIndexAndTheFilesAtItsNextLook) {
    TempDir dir;
    std::set<std::string> ids;
    for (int n = 1; n <= 300; ++n) {
        ids.insert(idOf(n * 3));
    }
    makeTable(dir.path(), ids);
    const auto reader =
        spawnChild("DataSetRefreshChild", "WalkAndSeek", {{"REFRESH_FOLDER", dir.path()}});
    // the reader stops whatever way this test ends, a failed assertion included
    struct StopReader {
        const TempDir& dir;
        ~StopReader() { writeLines(dir.file("stop"), {}); }
    } stopReader{dir};
    ASSERT_TRUE(waitForFile(dir.file("ready"), std::chrono::seconds(60)));

    struct Change {
        const char* what;
        std::function<void()> run;
    };
    std::vector<Change> changes = {
        {"tag rebuilt as the table layer does",
         [&] {
             auto t = openShared(dir.path());
             t->OpenIndex("SVOGVR.mdx", "IND");
             t->DeleteTag("SVOGVR.mdx", "IND");
             t->CreateTag("SVOGVR.mdx", "IND", "ID", "", 0, 0);
         }},
        {"rows appended",
         [&] {
             auto t = openShared(dir.path());
             t->OpenIndex("SVOGVR.mdx", "IND");
             for (int n = 1; n <= 120; ++n) {
                 const std::string id = idOf(n * 3 + 1);
                 t->Append();
                 t->Fields(0).SetAsString(id);
                 t->Fields(1).SetAsString(nameOf(id));
                 t->Post();
                 ids.insert(id);
             }
         }},
        {"rows deleted",
         [&] {
             auto t = openShared(dir.path());
             t->OpenIndex("SVOGVR.mdx", "IND");
             for (int n = 10; n <= 300; n += 7) {
                 if (t->Find(idOf(n * 3), true, false)) {
                     t->Delete();
                     ids.erase(idOf(n * 3));
                 }
             }
         }},
        {"second tag added",
         [&] { openShared(dir.path())->CreateTag("SVOGVR.mdx", "NM", "NAME", "", 0, 0); }},
        {"tag removed, then created again a moment later",
         [&] {
             auto t = openShared(dir.path());
             t->OpenIndex("SVOGVR.mdx", "IND");
             t->DeleteTag("SVOGVR.mdx", "IND");
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             t->CreateTag("SVOGVR.mdx", "IND", "ID", "", 0, 0);
         }},
    };
    // Table and index renamed over the reader's files one after the other, as an import
    // does: a reader that lands between the two renames waits for the second. Windows
    // renames nothing over a file another program has open: there the import waits for the
    // readers to go, and this change cannot happen.
    constexpr bool kRenameOverOpenFiles =
#ifdef _WIN32
        false;
#else
        true;
#endif
    if (kRenameOverOpenFiles) {
        changes.push_back(
            Change{"table and index replaced by rename, as an import does", [&] {
                       TempDir work;
                       std::set<std::string> fewer;
                       for (int n = 1; n <= 150; ++n) {
                           fewer.insert(idOf(n * 5));
                       }
                       makeTable(work.path(), fewer);
                       std::filesystem::rename(work.file("SVOGVR.DBF"), dir.file("SVOGVR.DBF"));
                       // a slow writer
                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                       std::filesystem::rename(work.file("SVOGVR.mdx"), dir.file("SVOGVR.mdx"));
                       ids = fewer;
                   }});
    }
    for (std::size_t k = 1; k <= changes.size(); ++k) {
        const Change& change = changes[k - 1];
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the reader walks
        change.run();
        writeLines(dir.file("expected-" + std::to_string(k)), ids);
        ASSERT_TRUE(waitForFile(dir.file("ack-" + std::to_string(k)), std::chrono::seconds(60)))
            << change.what << ": the reader never looked again";
    }
    writeLines(dir.file("stop"), {});
    EXPECT_EQ(waitChild(reader), 0) << "the reader saw a wrong record or an error";
}

// A reader whose table and index are replaced by renames between two of its operations
// (an import): the next Find looks in the new files and finds a key that only they have,
// and a walk that ends there stays on the new files' last record instead of going back to
// a record number of the old ones.
TEST(DataSetRefresh, FindAndWalkGoOnInFilesRenamedOverTheirs) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows renames nothing over a file that a reader has open";
#endif
    TempDir dir;
    const auto replaceBy = [&](const std::set<std::string>& rows) {
        TempDir work;
        makeTable(work.path(), rows);
        std::filesystem::rename(work.file("SVOGVR.DBF"), dir.file("SVOGVR.DBF"));
        std::filesystem::rename(work.file("SVOGVR.mdx"), dir.file("SVOGVR.mdx"));
    };
    std::set<std::string> ids;
    for (int n = 1; n <= 300; ++n) {
        ids.insert(idOf(n * 3));
    }
    makeTable(dir.path(), ids);
    auto table = openShared(dir.path());
    table->OpenIndex("SVOGVR.mdx", "IND");
    ASSERT_TRUE(table->Find(idOf(897), true, false));

    replaceBy({idOf(1), idOf(2), idOf(4), idOf(897)});
    ASSERT_TRUE(table->Find(idOf(2), true, false)) << "a key of the new files only";
    EXPECT_EQ(table->Fields(1).AsString(), nameOf(idOf(2)));
    EXPECT_FALSE(table->Find(idOf(3), true, false)) << "a key of the old files only";
    ASSERT_TRUE(table->Find(idOf(897), true, false));
    EXPECT_EQ(table->RecNo(), 4u);

    replaceBy({idOf(5), idOf(6)});
    table->Next();  // from the old files' record 4, past the new files' end
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->Fields(0).AsString(), idOf(6));
    EXPECT_EQ(table->RecNo(), 2u);
}
