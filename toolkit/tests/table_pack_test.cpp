// Pack and zap against crashes: the command-line tool killed at random moments of a large
// pack keeps every row and both tags, with an index that matches the table, and leaves no
// work file behind once the table is opened again; the states a dead pack can leave are
// put right by the next open, while the work files of a pack still running stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "storage/dataset/dbf_data_set.h"
#include "table_test_support.h"
#include "toolkit/core/table_names.h"

namespace toolkit {
namespace {

using table_test::fromEnvironment;
using table_test::makeWaterTable;
using table_test::rowsOf;
using table_test::runTool;
using table_test::tagsOf;
using table_test::workFiles;
using test_support::TempFolder;
namespace fs = std::filesystem;

const std::vector<std::string> kCompared = {"ID", "NAME", "RUS"};
const std::string kTags = "IND|ID;NM|NAME;";

class Pack : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.path() + "/WATER.DBF";
        index_ = indexFileName(path_);
    }

    // Every row, both tags, an index that agrees with the table, no work file: what a
    // program finds when it opens the table after a pack, finished or killed.
    void expectIntact(const std::vector<std::string>& rows, const std::string& when) {
        EXPECT_EQ(rowsOf(path_, kCompared), rows) << when;
        EXPECT_EQ(tagsOf(path_), kTags) << when;
        EXPECT_EQ(runTool({"check", path_}, {}), 0) << when << ": index agrees with the table";
        EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{}) << when;
    }

    void expectRowsAndTags(const std::vector<std::string>& rows) {
        EXPECT_EQ(rowsOf(path_, kCompared), rows);
        EXPECT_EQ(tagsOf(path_), kTags);
    }

    void save(const std::string& into) {
        fs::create_directory(into);
        for (const std::string& file : {path_, index_}) {
            fs::copy_file(file, into + "/" + fs::path(file).filename().string(),
                          fs::copy_options::overwrite_existing);
        }
    }

    void restoreFrom(const std::string& from) {
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            if (entry.is_regular_file()) {
                fs::remove(entry.path());
            }
        }
        for (const auto& entry : fs::directory_iterator(from)) {
            fs::copy_file(entry.path(), folder_.path() + "/" + entry.path().filename().string());
        }
    }

    TempFolder folder_;
    std::string path_;
    std::string index_;
};

// WD_PACK_ROWS and WD_PACK_KILLS make it the large run (1,000,000 rows).
TEST_F(Pack, ToolKilledAtRandomMomentsKeepsRowsAndTags) {
    const std::uint32_t rowCount = fromEnvironment("WD_PACK_ROWS", 30000);
    const std::uint32_t kills = fromEnvironment("WD_PACK_KILLS", 8);
    const auto rows = makeWaterTable(path_, rowCount);
    const std::string saved = folder_.path() + "/saved";
    save(saved);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runTool({"pack", path_}, {}), 0);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    expectIntact(rows, "uninterrupted pack");
    EXPECT_LT(fs::file_size(path_), fs::file_size(saved + "/WATER.DBF")) << "rows were removed";

    std::mt19937 random(4242);
    std::uint32_t interrupted = 0;
    for (std::uint32_t k = 0; k < kills; ++k) {
        restoreFrom(saved);
        // spread over the whole run: the copy, the index builds and the renames
        const auto moment = std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(500, duration.count())(random));
        const int status = runTool({"pack", path_}, moment);
        interrupted += status == -SIGKILL ? 1 : 0;
        const std::string when = "kill after " + std::to_string(moment.count()) + " us (status " +
                                 std::to_string(status) + ")";
        std::cerr << when << "\n";
        expectIntact(rows, when);
        EXPECT_EQ(runTool({"pack", path_}, {}), 0) << when << ": next pack";
        expectIntact(rows, when + ", packed again");
    }
    EXPECT_GT(interrupted, 0u) << "no kill landed while the tool was working";
}

TEST_F(Pack, ZapKeepsTagsAndEmptiesIndex) {
    makeWaterTable(path_, 500);
    ASSERT_EQ(runTool({"zap", path_}, {}), 0);
    expectIntact({}, "zap");
    EXPECT_EQ(fs::file_size(path_), 32u * 4 + 33 + 1) << "header, terminator and end mark";
}

// The states a pack that died can leave, built from the files of a finished pack: the old
// pair (T, I), the packed pair (T', I'), and work files named as a pack names them.
TEST_F(Pack, NextOpenPutsRightWhatADeadPackLeft) {
    const auto rows = makeWaterTable(path_, 3000);
    const std::string before = folder_.path() + "/before";
    const std::string after = folder_.path() + "/after";
    save(before);
    ASSERT_EQ(runTool({"pack", path_}, {}), 0);
    save(after);
    const std::string stem = folder_.path() + "/_pk010101010";

    struct Case {
        const char* name;
        std::string table;                                      // what T is
        std::string index;                                      // what I is
        std::vector<std::pair<std::string, std::string>> work;  // work file <- copy of
        std::string expectedIndex;                              // I after the next open
    };
    const std::string oldTable = before + "/WATER.DBF";
    const std::string oldIndex = before + "/WATER.mdx";
    const std::string newTable = after + "/WATER.DBF";
    const std::string newIndex = after + "/WATER.mdx";
    const std::vector<Case> cases = {
        {"copy half written", oldTable, oldIndex, {{".dbf", newTable}}, oldIndex},
        {"copy and index copy written",
         oldTable,
         oldIndex,
         {{".dbf", newTable}, {".mdx", newIndex}, {"-2.mdx", newIndex}},
         oldIndex},
        {"table replaced, index not yet",
         newTable,
         oldIndex,
         {{".mdx", newIndex}, {"-2.mdx", newIndex}},
         newIndex},
        {"both replaced", newTable, newIndex, {}, newIndex},
    };
    for (const Case& c : cases) {
        restoreFrom(before);
        fs::copy_file(c.table, path_, fs::copy_options::overwrite_existing);
        fs::copy_file(c.index, index_, fs::copy_options::overwrite_existing);
        for (const auto& [suffix, from] : c.work) {
            fs::copy_file(from, stem + suffix);
        }
        if (c.work.size() == 1) {
            fs::resize_file(stem + ".dbf", fs::file_size(stem + ".dbf") / 2);
        }
        expectIntact(rows, c.name);
        std::ifstream got(index_, std::ios::binary);
        std::ifstream want(c.expectedIndex, std::ios::binary);
        EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(got), {},
                               std::istreambuf_iterator<char>(want), {}))
            << c.name << ": index in place";
    }
}

TEST_F(Pack, WorkFilesOfARunningPackOrAnotherTableStay) {
    const auto rows = makeWaterTable(path_, 100);
    const std::string other = folder_.path() + "/OTHER.DBF";
    fs::copy_file(path_, folder_.path() + "/_pk020202020.dbf");
    {
        // a pack still running holds its work table
        table_test::TableHolder running(folder_.path() + "/_pk020202020.dbf");
        ASSERT_TRUE(running.opened());
        // an index copy of another table whose pack died between its two renames
        makeWaterTable(other, 10);
        fs::copy_file(indexFileName(other), folder_.path() + "/_pk030303030.mdx");
        expectRowsAndTags(rows);
        EXPECT_EQ(workFiles(folder_.path()),
                  (std::vector<std::string>{"_pk020202020.dbf", "_pk030303030.mdx"}));
    }
    expectRowsAndTags(rows);
    EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{"_pk030303030.mdx"});
    EXPECT_EQ(rowsOf(other, kCompared).size(), 9u);
    EXPECT_EQ(workFiles(folder_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace toolkit
