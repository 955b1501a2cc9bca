// A table and its index on a file system that is really full (a small tmpfs): an append
// that finds no room, whether for its record or for an index page of a split, fails with
// the table and its tag as they were; Close reports what it could not write and closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset_test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/tests/tmpfs_folder.h"

namespace storage {
namespace {

using datasettest::TempDir;

// Fills the file system of `path` until a write fails; returns the file written.
std::string fillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    return path;
}

// Gives `bytes` of the filler back to the file system.
void freeSome(const std::string& filler, std::uintmax_t bytes) {
    const std::uintmax_t size = std::filesystem::file_size(filler);
    std::filesystem::resize_file(filler, size > bytes ? size - bytes : 0);
}

std::vector<std::uint8_t> withoutStamp(std::vector<std::uint8_t> bytes) {
    std::fill(bytes.begin() + 1, bytes.begin() + 4, 0);    // date of the last write
    std::fill(bytes.begin() + 16, bytes.begin() + 20, 0);  // change stamp
    return bytes;
}

std::string idOf(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "%08d", (n * 7919) % 10007);  // keys all over the tree
    return id;
}

}  // namespace

TEST(DataSetFullDisk, AnAppendWithoutRoomLeavesTableAndTagAsTheyWere) {
    TempDir dir;
    platformtest::TmpfsFolder disk(dir.file("tmpfs"), 256 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    const std::string path = disk.file("FULL.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 8, 0}, {"NAME", 'C', 88, 0}});
    auto table = std::make_unique<DbfDataSet>();
    table->SetDatabaseName(disk.file(""));
    table->SetTableName("FULL.DBF");
    table->Open();
    table->CreateTag(disk.file("FULL.mdx"), "IND", "ID", "", 0, 0);
    table->OpenIndex(disk.file("FULL.mdx"), "IND");
    const std::string filler = fillDisk(disk.file("filler"));

    std::vector<std::string> posted;
    int tableFailures = 0;
    int indexFailures = 0;
    for (int n = 1; n <= 600 && (tableFailures < 3 || indexFailures < 3); ++n) {
        const auto dbfBefore = withoutStamp(storagetest::readFile(path));
        table->Append();
        table->Fields(0).SetAsString(idOf(n));
        table->Fields(1).SetAsString("water user " + std::to_string(n));
        try {
            table->Post();
            posted.push_back(idOf(n));
            continue;
        } catch (const DbfError& error) {
            const std::string where = "append " + std::to_string(n) + ": " + error.what();
            ASSERT_EQ(error.context().systemError, ENOSPC) << where;
            const std::string& file = error.context().file;
            (file.substr(file.size() - 4) == ".DBF" ? tableFailures : indexFailures) += 1;
            table->Cancel();
            EXPECT_EQ(withoutStamp(storagetest::readFile(path)), dbfBefore)
                << where << ": the table as it was, no fragment past its end mark";
            EXPECT_EQ(table->RecordCount(), posted.size()) << where;
            std::vector<std::string> sorted = posted;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(datasettest::walk(*table), sorted) << where << ": every key in the tag";
        }
        freeSome(filler, 4096);
    }
    EXPECT_GE(tableFailures, 1) << "no append found the table without room";
    EXPECT_GE(indexFailures, 1) << "no append found the index without room";
    table->Close();
    EXPECT_FALSE(table->CloseError()) << table->CloseError()->what();

    // Opened anew, the files agree: every posted row, each once in the tag.
    table->Open();
    table->OpenIndex(disk.file("FULL.mdx"), "IND");
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(datasettest::walk(*table), posted);
    EXPECT_EQ(table->RecordCount(), posted.size());
}

// The header a table writes at close finds no room (its block punched out of the file on a
// full file system): Close closes all the same and keeps the error.
TEST(DataSetFullDisk, CloseReportsAHeaderItCouldNotWrite) {
    TempDir dir;
    platformtest::TmpfsFolder disk(dir.file("tmpfs"), 256 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    const std::string path = disk.file("HEAD.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 8, 0}});
    auto table = std::make_unique<DbfDataSet>();
    table->SetDatabaseName(disk.file(""));
    table->SetTableName("HEAD.DBF");
    table->Open();
    ASSERT_TRUE(table->handler().lockFile());  // the header waits for the unlock or the close
    table->Append();
    table->Fields(0).SetAsString("1");
    table->Post();
    const auto written = storagetest::readFile(path);
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096), 0);
    const std::string filler = fillDisk(disk.file("filler"));
    table->Close();
    ASSERT_TRUE(table->CloseError().has_value()) << "the failed header write is kept";
    EXPECT_EQ(table->CloseError()->context().systemError, ENOSPC);
    EXPECT_NE(table->CloseError()->context().file.find("HEAD.DBF"), std::string::npos);
    EXPECT_FALSE(table->Active());

    // Room again, and the punched block as the append left it.
    std::filesystem::remove(filler);
    ASSERT_EQ(::pwrite(fd, written.data(), written.size(), 0),
              static_cast<ssize_t>(written.size()));
    ::close(fd);
    table->Open();  // the count comes from the file's size
    EXPECT_FALSE(table->CloseError());
    EXPECT_EQ(table->RecordCount(), 1u);
}

}  // namespace storage
