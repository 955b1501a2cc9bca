// Two workstations appending to one table with its production index on a share: a process
// through mount A and one through mount B append rows at the same time, each through a
// dataset as the programs keep one (shared, index open, tag IND current). Afterwards every
// row is in the table exactly once with every field as written, the header's count is the
// number of rows, the index is sound and complete, and a seek through either mount finds
// each key on its record.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "share_test_support.h"
#include "storage/platform/le_bytes.h"
#include "storage/tests/child_process.h"
#include "storage/tests/support/whole_file.h"

namespace sharetest {
namespace {

constexpr auto kPatience = std::chrono::seconds(120);

// Rows each writer appends: as many as a configuration without caches takes in well under
// a minute here, fewer in the others (whose appends take as long, and show the same).
int rowsPerWriter(const ShareConfiguration& configuration) {
    return configuration.name == "attr0" ? 5000 : 1000;
}

// Child: appends SHARE_COUNT rows "<SHARE_WHO><n>" to SHARE_FOLDER/W.DBF once SHARE_GO
// exists.
TEST(DataSetAppendShareChild, DISABLED_Append) {
    std::unique_ptr<storage::DbfDataSet> table;
    try {
        table = openIndexed(env("SHARE_FOLDER"));
    } catch (const storage::DbfError& error) {
        FAIL() << "opening the table: " << describe(error);
    }
    const char who = env("SHARE_WHO")[0];
    const int count = std::stoi(env("SHARE_COUNT"));
    ASSERT_TRUE(storagetest::waitForFile(env("SHARE_GO"), kPatience));
    for (int n = 0; n < count; ++n) {
        try {
            appendRow(*table, {idOf(who, n)});
        } catch (const storage::DbfError& error) {
            FAIL() << "appending " << idOf(who, n) << ": " << describe(error);
        }
    }
}

class DataSetAppendShare : public ShareTest {};

TEST_P(DataSetAppendShare, TwoWorkstationsAppendingLoseNothingAndKeepTheIndexComplete) {
    const int rows = rowsPerWriter(GetParam());
    makeTable(share().a(), {});
    const std::string go = signals().file("go");
    std::vector<storagetest::ChildId> writers;
    for (const auto& [who, side] : {std::pair{"A", Side::A}, std::pair{"B", Side::B}}) {
        writers.push_back(storagetest::spawnChild("DataSetAppendShareChild", "Append",
                                                  {{"SHARE_FOLDER", share().path(side)},
                                                   {"SHARE_WHO", who},
                                                   {"SHARE_COUNT", std::to_string(rows)},
                                                   {"SHARE_GO", go}}));
    }
    const auto start = std::chrono::steady_clock::now();
    storagetest::writeText(go, "");
    for (const storagetest::ChildId writer : writers) {
        ASSERT_NE(writer, -1);
        EXPECT_EQ(storagetest::waitChild(writer), 0);
    }
    std::cout << GetParam().name << ": " << 2 * rows << " rows appended in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count()
              << " ms\n";

    // The files as the server holds them.
    const std::string path = share().file(Side::Backing, "W.DBF");
    const TableState state = checkTable(path);
    for (const std::string& problem : state.problems) {
        ADD_FAILURE() << problem;
    }
    const auto total = static_cast<std::uint32_t>(2 * rows);
    EXPECT_EQ(state.recordCount, total);
    EXPECT_EQ(state.tags, 1u);
    std::map<std::string, std::uint32_t> recordOf;
    for (std::size_t n = 0; n < state.records.size(); ++n) {
        const auto& [id, version] = state.records[n];
        EXPECT_FALSE(state.deleted[n]) << id;
        EXPECT_EQ(version, 0) << id;
        EXPECT_TRUE(recordOf.emplace(id, static_cast<std::uint32_t>(n + 1)).second)
            << "twice: " << id;
    }
    for (const char who : {'A', 'B'}) {
        int missing = 0;
        for (int n = 0; n < rows; ++n) {
            if (recordOf.count(idOf(who, n)) == 0 && ++missing <= 3) {
                ADD_FAILURE() << "missing: " << idOf(who, n);
            }
        }
        EXPECT_EQ(missing, 0) << "rows of " << who << " missing";
    }
    const std::vector<std::uint8_t> bytes = storagetest::readFile(path);
    const std::size_t header = 32 * tableFields().size() + 33;
    ASSERT_GE(bytes.size(), header);
    EXPECT_EQ(storage::getU32(&bytes[4]), total) << "the header's record count";
    EXPECT_EQ(bytes.size(), header + total * (1 + 10 + 9 + 30) + 1) << "records and end mark";

    // Every key sought in the server's folder; through each workstation, a key in every
    // 25 of the other workstation's rows (and its last one).
    const auto seekAll = [&](const std::string& folder, char who, int step) {
        auto reader = openIndexed(folder);
        for (int n = 0; n < rows + step - 1; n += step) {
            const std::string id = idOf(who, std::min(n, rows - 1));
            ASSERT_TRUE(reader->Find(id, true, false)) << id << " in " << folder;
            EXPECT_TRUE(holdsRow(*reader, id, 0)) << id << " in " << folder;
            EXPECT_EQ(reader->RecNo(), recordOf[id]) << id << " in " << folder;
        }
    };
    seekAll(share().backing(), 'A', 1);
    seekAll(share().backing(), 'B', 1);
    seekAll(share().b(), 'A', 25);
    seekAll(share().a(), 'B', 25);
}

INSTANTIATE_TEST_SUITE_P(Configurations, DataSetAppendShare,
                         ::testing::ValuesIn(lockingConfigurations()), configurationName);

}  // namespace
}  // namespace sharetest
