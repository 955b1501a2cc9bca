// A share whose mounts keep byte-range locks on each workstation (a cifs mount with
// "nobrl"; sharefs with its locks local): two workstations writing there would not see each
// other's locks, so every open for writing is refused, through either mount, before a byte
// is written; reading works.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "share_test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/support/whole_file.h"

namespace sharetest {
namespace {

// Checks that, on a share whose byte-range locks stay local to each workstation, every way of
// writing is refused through both workstation mounts with LocksNotShared, and that reading through
// either mount still works. The table and index are made on the backing side, and their bytes and
// the folder's names are captured there. After each refused attempt, and again at the end, the
// backing copies must still match. The skip comes first so that a host without the share reports
// why.
TEST(DataSetNoLocksShare, WritingIsRefusedThroughEitherMountAndReadingWorks) {
    if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ShareMount share(storagetest::shareOptions("nolocks"));
    std::vector<Row> rows;
    for (int n = 0; n < 60; ++n) {
        // Ids count down from 59 as n rises, and versions cycle 0 to 3; every fifth row from n = 1
        // (1, 6, ..., 56) is deleted, which leaves 48 live rows.
        rows.push_back({idOf('L', 59 - n), n % 4, n % 5 == 1});
    }
    makeTable(share.backing(), rows);  // by the server itself
    const auto tableBefore = storagetest::readFile(share.file(Side::Backing, "W.DBF"));
    const auto indexBefore = storagetest::readFile(share.file(Side::Backing, "W.mdx"));
    const auto namesBefore = namesIn(share.backing());

    // Only the two workstation mounts are tried; the backing side is where the results are
    // checked.
    for (const Side side : {Side::A, Side::B}) {
        const std::string folder = share.path(side);
        const std::string table = share.file(side, "W.DBF");
        const std::string index = share.file(side, "W.mdx");
        const std::string created = share.file(side, "NEW.DBF");
        // Each entry pairs a label and the file that the refusal message must name with the
        // attempt itself. The lambdas capture the strings by reference, and those strings live for
        // the whole loop body.
        const struct {
            const char* what;
            std::string file;
            std::function<void()> attempt;
        } writes[] = {
            {"a dataset opened shared", table, [&] { dataSet(folder)->Open(); }},
            {"a dataset opened exclusively", table,
             [&] {
                 auto set = dataSet(folder);
                 set->SetExclusive(true);
                 set->Open();
             }},
            {"a table opened for writing", table,
             [&] { storage::DbfHandler(table, true, true).open(); }},
            {"an index opened for writing", index,
             [&] {
                 storage::DbfHandler reader(table, true, false);
                 reader.open();
                 auto options = storage::mdx::indexOptionsFor(reader);
                 options.readWrite = true;
                 storage::mdx::MdxIndex::open(index, options);
             }},
            {"a new table", created,
             [&] { storage::DbfTableBuilder::create(created, tableFields()); }},
        };
        for (const auto& write : writes) {
            const std::string where = std::string(write.what) + " through " + folder;
            try {
                write.attempt();
                // Reached only if the attempt returned without throwing; an exception other than
                // DbfError is not caught here and ends the test.
                ADD_FAILURE() << where << ": not refused";
            } catch (const storage::DbfError& error) {
                EXPECT_EQ(error.kind(), storage::DbfErrorKind::LocksNotShared)
                    << where << ": " << describe(error);
                EXPECT_EQ(std::string(error.what()), "Locks on file " + write.file +
                                                         " do not reach the file server: "
                                                         "writing is refused")
                    << where;
            }
            // Checked after every attempt, so any change to the server's files is pinned to the
            // attempt that caused it.
            EXPECT_EQ(storagetest::readFile(share.file(Side::Backing, "W.DBF")), tableBefore)
                << where;
            EXPECT_EQ(storagetest::readFile(share.file(Side::Backing, "W.mdx")), indexBefore)
                << where;
            EXPECT_EQ(namesIn(share.backing()), namesBefore) << where;
        }

        // Read-only: the live rows in the order of the tag, each found by its key.
        auto reader = dataSet(folder);
        reader->SetReadOnly(true);
        reader->Open();
        reader->OpenIndex("W.mdx", "IND");
        std::vector<Row> live;
        // The rows were pushed with ids counting down, so walking them backwards gives ids
        // counting up, the order the tag is expected to return them in.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (!row->deleted) {
                live.push_back(*row);
            }
        }
        std::size_t n = 0;
        for (reader->First(); !reader->Eof(); reader->Next(), ++n) {
            // Stops the loop before live[n] is read out of range if the dataset yields more rows
            // than are live.
            ASSERT_LT(n, live.size()) << folder;
            EXPECT_TRUE(holdsRow(*reader, live[n].id, live[n].version)) << folder << ", " << n;
        }
        EXPECT_EQ(n, live.size()) << folder;
        for (const Row& row : live) {
            EXPECT_TRUE(reader->Find(row.id, true, false)) << folder << ", " << row.id;
            EXPECT_TRUE(holdsRow(*reader, row.id, row.version)) << folder << ", " << row.id;
        }
    }
    // Both mounts, including their read-only opens, have now been tried, and the server's copies
    // must still be byte for byte the same.
    EXPECT_EQ(storagetest::readFile(share.file(Side::Backing, "W.DBF")), tableBefore);
    EXPECT_EQ(storagetest::readFile(share.file(Side::Backing, "W.mdx")), indexBefore);
    EXPECT_EQ(namesIn(share.backing()), namesBefore);
}

}  // namespace
}  // namespace sharetest
