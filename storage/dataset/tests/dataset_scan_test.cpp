// The ordered scan: every visible record once, with the place the walk gives it.

#include <gtest/gtest.h>

#include <map>

#include "dataset_test_support.h"

namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::TempDir;
using datasettest::walk;
using Strings = std::vector<std::string>;

// The first field of each visited record at its place; unused places stay empty.
Strings scanned(storage::DbfDataSet& table) {
    // Keyed by place, so the result comes out in ascending place order whatever order the callback
    // runs in; an emplace that returns false means the scan gave the same place twice.
    std::map<std::uint32_t, std::string> byPlace;
    const auto& field = table.handler().field(1);
    // scanInOrder returns the number of places, and every visited place must fall below it
    // (checked in the loop below); the callback's second argument is not used here.
    const std::uint32_t places =
        table.scanInOrder([&](std::uint32_t place, std::uint32_t, const char* record) {
            EXPECT_TRUE(
                byPlace.emplace(place, std::string(storage::dbfFieldText(record, field))).second)
                << "place " << place << " visited twice";
        });
    Strings result;
    for (const auto& [place, text] : byPlace) {
        EXPECT_LT(place, places);
        result.push_back(text);
    }
    return result;
}

TEST(DataSetScan, VisitsWhatTheWalkShowsInItsOrder) {
    TempDir dir;
    // Out of key order on disk, record 3 deleted, two equal keys.
    makeTable(dir, "INN.DBF", {{"INN", 'C', 10, 0}, {"NAME", 'C', 8, 0}},
              {{"3000", "c"},
               {"1234567890", "a"},
               {"2000", "gone"},
               {"2000", "b"},
               {"5000", "e"},
               {"0001", "f"}},
              {3});
    auto table = dataSet(dir, "INN");
    table->Open();
    EXPECT_EQ(scanned(*table), walk(*table)) << "natural order";
    // With deleted records shown, the natural walk includes "gone", so all six records are
    // scanned.
    table->SetUseDeleted(true);
    EXPECT_EQ(scanned(*table), walk(*table)) << "natural order, deleted records shown";
    EXPECT_EQ(scanned(*table).size(), 6u);
    table->SetUseDeleted(false);
    // In tag order the deleted "2000" stays hidden and only the live one appears, giving the five
    // keys below.
    table->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 0, 0);
    table->OpenIndex(dir.file("INN.mdx"), "IND");
    const Strings inTagOrder = walk(*table);
    EXPECT_EQ(inTagOrder, (Strings{"0001", "1234567890", "2000", "3000", "5000"}));
    EXPECT_EQ(scanned(*table), inTagOrder);
    table->SetUseDeleted(true);
    EXPECT_EQ(scanned(*table), walk(*table)) << "tag order, deleted records shown";
    table->SetUseDeleted(false);
    // Afterwards the dataset stands on its first record.
    scanned(*table);
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->Fields(0).AsString(), "0001");
}

TEST(DataSetScan, ATableOfManyBlocksAndAnEmptyOne) {
    TempDir dir;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so the keys are a permutation of 0..4999 that is out of
        // order on disk: i=1 gives 2919 and i=2 gives 838.
        rows.push_back({std::to_string((i * 7919) % 5000), std::string(180, 'x')});
    }
    // The 250-byte FILL field makes the table span many blocks; records 17 and 4999, the last one,
    // are deleted.
    makeTable(dir, "BIG.DBF", {{"KEY", 'C', 10, 0}, {"FILL", 'C', 250, 0}}, rows, {17, 4999});
    auto table = dataSet(dir, "BIG");
    table->Open();
    table->CreateTag(dir.file("BIG.mdx"), "KEY", "KEY", "", 0, 0);
    table->OpenIndex(dir.file("BIG.mdx"), "KEY");
    EXPECT_EQ(scanned(*table), walk(*table));

    // A table with no rows: the scan must visit nothing.
    makeTable(dir, "EMPTY.DBF", {{"KEY", 'C', 10, 0}}, {}, {});
    auto empty = dataSet(dir, "EMPTY");
    empty->Open();
    EXPECT_TRUE(scanned(*empty).empty());
}

}  // namespace
