// Pack and zap killed (SIGKILL) at each rename they make: dbftool runs under a tracer that
// stops it as it enters its n-th rename system call and kills it there, before the rename
// happens. At every such moment the names T.DBF and T.mdx hold the old pair, or the table
// alone, or the new pair, never a table with the index of another set of records; the next
// open (check) puts right what the kill left, with no work file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dbftool_support.h"
#include "storage/tests/killed_at_call.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::tool;
using Bytes = std::vector<std::uint8_t>;

// Runs dbftool with `arguments` under a tracer and kills it as it enters its `renameNumber`-
// th rename. Returns true when it was killed there, false when it ended before (its exit
// status in *status).
bool runKilledAtRename(const std::vector<std::string>& arguments, int renameNumber, int* status) {
    std::vector<std::string> words{dbftooltest::kTool};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return storagetest::runKilledAtCall(words, {}, storagetest::isRenameCall, renameNumber, status);
}

std::optional<Bytes> bytesOf(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return dbftest::readFile(path);
}

// The names in the folder other than the table, its index and the rows file.
std::vector<std::string> strayFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "T.DBF" && name != "T.mdx" && name != "rows.txt" && name != "run.out" &&
            name != "run.err") {
            names.push_back(name);
        }
    }
    return names;
}

struct Operation {
    const char* name;
    std::size_t rowsAfter;  // of the 20 rows, 5 of them deleted
};

void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

class DbftoolKilled : public ::testing::TestWithParam<Operation> {};

TEST_P(DbftoolKilled, AtEachRenameLeavesNoTableWithAnotherSetsIndex) {
    const Operation operation = GetParam();
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    const std::string index = dir.file("T.mdx");
    ASSERT_EQ(tool("create " + quoted(path) + " 'ID,C,6,0;'", dir).status, 0);
    std::string rows;
    for (int i = 1; i <= 20; ++i) {
        rows += "id" + std::to_string(i) + "\n";
    }
    dbftest::writeText(dir.file("rows.txt"), rows);
    ASSERT_EQ(tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    ASSERT_EQ(tool("delete " + quoted(path) + " 2 4 6 8 10", dir).status, 0);
    ASSERT_EQ(tool("index " + quoted(path) + " IND ID", dir).status, 0);
    const Bytes oldTable = dbftest::readFile(path);
    const Bytes oldIndex = dbftest::readFile(index);

    int killed = 0;
    for (int n = 1;; ++n) {
        dbftest::writeFile(path, oldTable);
        dbftest::writeFile(index, oldIndex);
        int status = 0;
        if (!runKilledAtRename({operation.name, path}, n, &status)) {
            ASSERT_EQ(status, 0) << operation.name << " ran to its end";
            break;
        }
        ++killed;
        const std::string when =
            std::string(operation.name) + " killed at rename " + std::to_string(n);
        // the pair under the two names, as another program would find it now
        const std::optional<Bytes> table = bytesOf(path);
        const std::optional<Bytes> tableIndex = bytesOf(index);
        ASSERT_TRUE(table.has_value()) << when;
        if (*table == oldTable) {
            EXPECT_TRUE(!tableIndex || *tableIndex == oldIndex)
                << when << ": the old table with a new index";
        } else {
            EXPECT_TRUE(!tableIndex || *tableIndex != oldIndex)
                << when << ": the new table with the old index";
        }
        // the next open puts it right
        const auto check = tool("check " + quoted(path), dir);
        EXPECT_EQ(check.status, 0) << when << "\n" << check.out << check.err;
        const std::size_t rowsNow = *table == oldTable ? 15 : operation.rowsAfter;
        EXPECT_EQ(check.out, "tag IND on ID: " + std::to_string(rowsNow) + " entries\n") << when;
        EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{}) << when;
    }
    EXPECT_GE(killed, 2) << "the table's rename and the index's were both reached";
}

INSTANTIATE_TEST_SUITE_P(PackAndZap, DbftoolKilled,
                         ::testing::Values(Operation{"pack", 15}, Operation{"zap", 0}),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

// An append killed at each of its writes (the record, the table's header, the key pages of
// each tag): the next program that opens the table for writing (here an append of no rows)
// gives the record, when the table holds it, exactly its keys in every tag, and check finds
// nothing wrong.
TEST(DbftoolKilledAppend, AtEachWriteIsPutRightByTheNextOpen) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    const std::string index = dir.file("T.mdx");
    ASSERT_EQ(tool("create " + quoted(path) + " 'ID,C,6,0;NAME,C,10,0;'", dir).status, 0);
    std::string rows;
    for (int i = 1; i <= 20; ++i) {
        rows += "id" + std::to_string(i) + "\tname" + std::to_string(i % 3) + "\n";
    }
    dbftest::writeText(dir.file("rows.txt"), rows);
    ASSERT_EQ(tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    ASSERT_EQ(tool("index " + quoted(path) + " IND ID --unique", dir).status, 0);
    ASSERT_EQ(tool("index " + quoted(path) + " NM NAME", dir).status, 0);
    dbftest::writeText(dir.file("rows.txt"), "id0\tadded\n");  // the row appended
    const Bytes oldTable = dbftest::readFile(path);
    const Bytes oldIndex = dbftest::readFile(index);
    const std::vector<std::string> append{dbftooltest::kTool, "append", path, dir.file("rows.txt")};

    int killed = 0;
    for (int n = 1;; ++n) {
        dbftest::writeFile(path, oldTable);
        dbftest::writeFile(index, oldIndex);
        int status = 0;
        if (!storagetest::runKilledAtCall(append, {}, storagetest::isPositionedWriteCall, n,
                                          &status)) {
            ASSERT_EQ(status, 0) << "the append ran to its end";
            break;
        }
        ++killed;
        const std::string when = "append killed at write " + std::to_string(n);
        const auto reopened = tool("append " + quoted(path) + " /dev/null", dir);
        ASSERT_EQ(reopened.status, 0) << when << "\n" << reopened.err;
        const auto check = tool("check " + quoted(path), dir);
        EXPECT_EQ(check.status, 0) << when << "\n" << check.out << check.err;
        const auto dump = tool("dump " + quoted(path), dir);
        const std::size_t rowsNow = dbftooltest::lineCount(dump.out);
        EXPECT_TRUE(rowsNow == 20 || rowsNow == 21) << when << "\n" << dump.out;
        EXPECT_EQ(check.out, "tag IND on ID: " + std::to_string(rowsNow) +
                                 " entries\ntag NM on NAME: " + std::to_string(rowsNow) +
                                 " entries\n")
            << when;
        EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{}) << when;
    }
    EXPECT_GE(killed, 5) << "the record, the header and both tags' keys were reached";
}

}  // namespace
