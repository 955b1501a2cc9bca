// Index files damaged on disk, as a table meets them: a record number in a leaf that the
// table does not have is corruption of that index, naming the file and the page, whether
// the order is walked or a key is sought; an index file too short to hold a header is
// corrupted unless it is empty (a new file).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dataset_test_support.h"
#include "storage/platform/engine_error.h"

namespace {

using datasettest::TempDir;
using storage::DbfError;
using storage::DbfErrorKind;

// T.DBF with ID C(23) and 10 records, tag IND on ID: one leaf, at block 6.
class IndexDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::remove(dir_.file("T.mdx"));
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= 10; ++i) {
            rows.push_back({"ID" + std::to_string(100 + i)});
        }
        datasettest::makeTable(dir_, "T.DBF", {{"ID", 'C', 23, 0}}, rows);
        auto table = datasettest::dataSet(dir_, "T.DBF");
        table->Open();
        table->CreateTag(dir_.file("T.mdx"), "IND", "ID", "", 1, 0);
        table->Close();
    }

    void putU32(std::uint64_t offset, std::uint32_t value) {
        std::fstream io(dir_.file("T.mdx"), std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>(offset));
        for (int i = 0; i < 4; ++i) {
            io.put(static_cast<char>(value >> (8 * i)));
        }
    }

    TempDir dir_;
};

constexpr std::uint32_t kLeafBlock = 6;
constexpr std::uint64_t kItem = 28;

TEST_F(IndexDamage, ALeafRecordNumberOutsideTheTableIsCorruption) {
    struct Case {
        const char* name;
        std::uint32_t entry;   // which leaf entry, from 0
        std::uint32_t record;  // the record number written into it
        bool seek;             // Find instead of a walk
    } cases[] = {
        {"count + 1 in the first entry, walked", 0, 11, false},
        {"far beyond, in the last entry, walked", 9, 4000000, false},
        {"count + 1, sought", 4, 11, true},
        {"far beyond, sought", 4, 99999, true},
    };
    for (const Case& c : cases) {
        SetUp();
        putU32(kLeafBlock * 512 + 8 + kItem * c.entry, c.record);
        auto table = datasettest::dataSet(dir_, "T.DBF");
        table->Open();
        try {
            table->OpenIndex("T.mdx", "IND");  // goes to the first record of the order
            if (c.seek) {
                table->Find("ID105", true, false);
            } else {
                datasettest::walk(*table);
            }
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.kind(), DbfErrorKind::Corrupt) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()), "Index file " + e.context().file + " is corrupted")
                << c.name;
            EXPECT_EQ(std::filesystem::path(e.context().file).filename(), "T.mdx") << c.name;
            EXPECT_EQ(e.context().page, kLeafBlock) << c.name;
            EXPECT_EQ(e.context().record, c.record) << c.name;
        }
        table->Close();
    }
}

TEST_F(IndexDamage, OnlyAnEmptyFileIsANewIndex) {
    for (const std::uintmax_t size : {1u, 100u, 512u}) {
        std::filesystem::resize_file(dir_.file("T.mdx"), size);
        auto table = datasettest::dataSet(dir_, "T.DBF");
        table->Open();
        try {
            table->OpenIndex("T.mdx", "");
            ADD_FAILURE() << size << " bytes: accepted";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.kind(), DbfErrorKind::Corrupt) << size << " bytes: " << e.what();
        }
        table->Close();
        EXPECT_EQ(std::filesystem::file_size(dir_.file("T.mdx")), size) << "left as it was";
    }
    std::filesystem::resize_file(dir_.file("T.mdx"), 0);
    auto table = datasettest::dataSet(dir_, "T.DBF");
    table->Open();
    table->OpenIndex("T.mdx", "");
    EXPECT_EQ(table->TagCount(), 0u);
    table->Close();
    EXPECT_EQ(std::filesystem::file_size(dir_.file("T.mdx")), 2048u);
}

}  // namespace
