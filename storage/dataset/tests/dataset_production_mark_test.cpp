// The table header's production index mark (byte 28, bit 0), which the dataset sets when
// it builds or opens the table's production index, whatever form the table's folder has.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "dataset_test_support.h"
#include "storage/tests/support/working_folder.h"

namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::readText;
using datasettest::TempDir;

constexpr std::size_t kFlagsOffset = 28;

bool marked(const TempDir& dir) {
    return (readText(dir.file("INN.DBF")).at(kFlagsOffset) & 0x01) != 0;
}

void clearMark(const TempDir& dir) {
    std::fstream file(dir.file("INN.DBF"), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(kFlagsOffset);
    file.put('\0');
}

TEST(DataSetProductionMark, SetByTheProductionIndexOnlyAndNotWhenReadOnly) {
    struct Case {
        const char* name;
        bool relativeFolder;  // DatabaseName relative to the current directory
    };
    const Case cases[] = {{"absolute folder", false}, {"relative folder", true}};
    for (const Case& c : cases) {
        TempDir dir;
        makeTable(dir, "INN.DBF", {{"INN", 'C', 10, 0}}, {{"2000"}, {"1000"}});
        // relative to the folder above the table's, which lies on the same drive on Windows
        std::optional<storagetest::WorkingFolder> above;
        if (c.relativeFolder) {
            above.emplace(dir.folder().parent_path());
        }
        const std::string folder = c.relativeFolder ? dir.folder().filename().string() : dir.path();
        auto open = [&](bool readOnly) {
            auto table = dataSet(dir, "INN");
            table->SetDatabaseName(folder);
            table->SetReadOnly(readOnly);
            table->Open();
            return table;
        };
        {
            auto table = open(false);
            table->CreateTag("OTHER.mdx", "BYINN", "INN", "", 1, 0);
            EXPECT_FALSE(marked(dir)) << c.name << ": another index file";
            table->CreateTag("INN.mdx", "IND", "INN", "", 1, 0);
            EXPECT_TRUE(marked(dir)) << c.name << ": tag built into the production index";
        }
        clearMark(dir);
        open(true)->OpenIndex("INN.mdx", "IND");
        EXPECT_FALSE(marked(dir)) << c.name << ": read-only dataset";
        open(false)->OpenIndex("inn.MDX", "IND");
        EXPECT_TRUE(marked(dir)) << c.name << ": production index opened";
    }
}

// A new index file's header (bytes 4-11) names its table: the file name without folder and
// extension, dots inside the name kept, as the engine's own tools write it.
TEST(DataSetProductionMark, NewIndexFileNamesTheTableWithoutOnlyItsExtension) {
    TempDir dir;
    makeTable(dir, "A.B.DBF", {{"INN", 'C', 10, 0}}, {{"2000"}});
    auto table = dataSet(dir, "A.B.DBF");
    table->Open();
    table->CreateTag("A.B.mdx", "IND", "INN", "", 1, 0);
    EXPECT_EQ(readText(dir.file("A.B.mdx")).substr(4, 8), std::string("A.B\0\0\0\0\0", 8));
}

}  // namespace
