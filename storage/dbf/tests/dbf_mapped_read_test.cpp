// Record reads through the table file's mapping, checked against the bytes of the file:
// records another process rewrites or appends are seen as soon as a read at an offset
// would see them, and a table cut short by another program gives the read error, not a
// dead process. The reader keeps the read-ahead buffer off, as in the order of a tag.
// The writing child is this test program run again with a switch (a disabled test).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/dbf/dbf_disk_file.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/child_process.h"

namespace storage {
namespace {

using dbftest::TempDir;

constexpr std::uint32_t kRecords = 3000;  // 36 pages of 4096 bytes
constexpr const char* kTableVariable = "WD_MAPPED_READ_TABLE";

// The bytes the table file's mapping covers now.
std::uint64_t mappedLength(const DbfHandler& table) {
    return static_cast<const DbfDiskFile&>(table.file()).mappedLength();
}

void makeTable(const std::string& path) {
    DbfTableBuilder::create(path, {{"ID", 'C', 8, 0}, {"T", 'C', 40, 0}});
    DbfHandler table(path, false, true);
    table.open();
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
        table.blankRecord();
        table.setText(1, std::to_string(i));
        table.setText(2, "text of record " + std::to_string(i));
        table.append();
    }
}

// Goes to every record, in an order unrelated to the record numbers (as a tag does), and
// compares the record image with the file's bytes.
void expectRecordsAsInFile(DbfHandler& table, const std::string& path) {
    const auto bytes = dbftest::readFile(path);
    const std::uint32_t count = table.recordCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t n = 1 + (i * 1009u) % count;
        table.go(static_cast<std::int32_t>(n));
        const std::size_t at = table.headerLength() + std::size_t{n - 1} * table.recordLength();
        ASSERT_LE(at + table.recordLength(), bytes.size()) << "record " << n;
        ASSERT_EQ(
            std::string(table.recordBuffer(), table.recordLength()),
            std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + table.recordLength())))
            << "record " << n;
    }
}

// Runs the disabled test DbfMappedChild.DISABLED_<name> of this program in a child
// process on the table at `path`; returns its exit status.
int runChild(const std::string& name, const std::string& path) {
    return storagetest::waitChild(
        storagetest::spawnChild("DbfMappedChild", name, {{kTableVariable, path}}));
}

TEST(DbfMappedChild, DISABLED_RewriteAndAppend) {
    const char* path = std::getenv(kTableVariable);
    ASSERT_NE(path, nullptr);
    DbfHandler table(path, true, true);
    table.open();
    table.go(1500);
    table.setText(2, "rewritten by another process");
    table.replace(1500);
    table.blankRecord();
    table.setText(1, "new");
    table.setText(2, "appended by another process");
    table.append();
}

TEST(DbfMappedReads, RecordsAnotherProcessRewritesOrAppendsAreSeenAtOnce) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    makeTable(path);
    DbfHandler reader(path, true, false);
    reader.open();
    expectRecordsAsInFile(reader, path);
    const std::uint64_t tableEnd =
        reader.headerLength() + std::uint64_t{kRecords} * reader.recordLength();
    ASSERT_GE(mappedLength(reader), tableEnd) << "the records came through the mapping";

    reader.go(1500);
    ASSERT_EQ(reader.text(2), "text of record 1500");
    ASSERT_EQ(runChild("RewriteAndAppend", path), 0);

    reader.go(1500);
    EXPECT_EQ(reader.text(2), "rewritten by another process") << "same mapping, new bytes";
    reader.go(kRecords + 1);  // beyond the count: the header refresh finds the new record
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(reader.recordCount(), kRecords + 1);
    EXPECT_EQ(reader.text(1), "new");
    EXPECT_EQ(reader.text(2), "appended by another process");
    EXPECT_GE(mappedLength(reader), tableEnd + reader.recordLength())
        << "the mapping grew to the size the refresh saw";
    expectRecordsAsInFile(reader, path);
}

TEST(DbfMappedReads, AStretchReadOnceIsReadAtItsOffsetAndMappedFromItsSecondRead) {
    TempDir dir;
    const std::string path = dir.file("S.DBF");
    makeTable(path);
    DbfHandler reader(path, true, false);
    reader.open();
    reader.go(kRecords);
    reader.go(1);
    EXPECT_EQ(mappedLength(reader), 0u) << "first reads of two stretches: no mapping";
    reader.go(2);
    EXPECT_GE(mappedLength(reader),
              reader.headerLength() + std::uint64_t{kRecords} * reader.recordLength());
    EXPECT_EQ(reader.text(2), "text of record 2");
}

TEST(DbfMappedReads, ATableCutShortByAnotherProgramGivesTheReadErrorNotACrash) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows cuts no file that another program has mapped: the reader's "
                    "mapping is never cut short under it";
#endif
    TempDir dir;
    const std::string path = dir.file("C.DBF");
    makeTable(path);
    DbfHandler reader(path, true, false);
    reader.open();
    expectRecordsAsInFile(reader, path);  // every stretch read: later reads take the mapping
    ASSERT_GE(mappedLength(reader),
              reader.headerLength() + std::uint64_t{kRecords} * reader.recordLength());

    // record 100 cut in the middle, record 101 wholly past the end in the same page
    const std::uint64_t keptSize = reader.headerLength() + 99 * reader.recordLength() + 30;
    const auto cut =
        dbftest::run("truncate -s " + std::to_string(keptSize) + " " + dbftest::quoted(path), dir);
    ASSERT_EQ(cut.status, 0) << cut.err;

    // The count is not refreshed: each read meets the cut through the mapping.
    const auto expectReadError = [&](std::int32_t n) {
        try {
            reader.go(n);
            ADD_FAILURE() << "record " << n << " read from a table cut to 99 records";
        } catch (const DbfError& error) {
            EXPECT_EQ(std::string(error.what()), "Error on Read of file " + path) << n;
        }
    };
    expectReadError(100);  // cut in the middle: its tail reads as zeros from the last page
    expectReadError(101);  // wholly past the end, in the last page
    EXPECT_GT(mappedLength(reader), 0u) << "zeros at the end need no new mapping";
    expectReadError(1200);  // pages taken from under the mapping (SIGBUS)
    expectReadError(2500);
    reader.refreshHeader();
    EXPECT_EQ(reader.recordCount(), 99u);
    expectRecordsAsInFile(reader, path);
    EXPECT_EQ(mappedLength(reader), keptSize) << "mapped again after the size check";
}

}  // namespace
}  // namespace storage
