// Sharing between real processes: concurrent appends through dbftool, and the open modes
// and maintenance commands while another process holds the table.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include "storage/dbf/dbf_table.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"

namespace storage {
namespace {

using dbftest::quoted;
using dbftest::TempDir;

const std::string kTool = std::string(WD_BINARY_DIR) + "/tools/dbftool/dbftool";

// A child process that opens the table (shared or exclusive) and keeps it open until the
// object goes away.
class TableHolder {
  public:
    TableHolder(const std::string& path, bool shared) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char status = 'x';
            try {
                DbfTable table(path, shared, true);
                table.open();
                status = 'k';
                (void)!::write(ready[1], &status, 1);
                char byte;
                while (::read(release[0], &byte, 1) > 0) {
                }
            } catch (...) {
                (void)!::write(ready[1], &status, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char status = 0;
        ok_ = ::read(ready[0], &status, 1) == 1 && status == 'k';
        ::close(ready[0]);
    }
    ~TableHolder() {
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool holding() const { return ok_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ok_ = false;
};

std::string makeRows(char prefix, int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += prefix + std::to_string(i) + "\t" + std::to_string(i) + ".5\tтекст " +
                std::to_string(i) + "\n";
    }
    return rows;
}

TEST(DbfProcesses, TwoConcurrentAppendersLoseNothing) {
    TempDir dir;
    const std::string table = dir.file("W.DBF");
    ASSERT_EQ(dbftest::run(
                  kTool + " create " + quoted(table) + " 'ID,C,10,0;V,N,9,1;T,C,20,0;' --mark", dir)
                  .status,
              0);
    constexpr int kRows = 10000;
    dbftest::writeText(dir.file("a.txt"), makeRows('A', kRows));
    dbftest::writeText(dir.file("b.txt"), makeRows('B', kRows));
    const auto both =
        dbftest::run("(" + kTool + " append " + quoted(table) + " " + quoted(dir.file("a.txt")) +
                         " & " + kTool + " append " + quoted(table) + " " +
                         quoted(dir.file("b.txt")) + " & wait %1 || exit 1; wait %2 || exit 1)",
                     dir);
    ASSERT_EQ(both.status, 0) << both.err;

    const auto dump = dbftest::run(kTool + " dump " + quoted(table) + " --deleted", dir);
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::istringstream lines(dump.out);
    std::string line;
    std::set<std::string> seen;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream columns(line);
        std::string recno, mark, id, value, text;
        std::getline(columns, recno, '\t');
        std::getline(columns, mark, '\t');
        std::getline(columns, id, '\t');
        std::getline(columns, value, '\t');
        std::getline(columns, text, '\t');
        ASSERT_EQ(recno, std::to_string(number));
        ASSERT_EQ(mark, "") << line;
        ASSERT_GE(id.size(), 2u) << line;
        const std::string i = id.substr(1);
        ASSERT_EQ(value, i + ".5") << line;
        ASSERT_EQ(text, "текст " + i) << line;
        ASSERT_TRUE(seen.insert(id).second) << "twice: " << id;
    }
    EXPECT_EQ(seen.size(), 2u * kRows);
    const auto bytes = dbftest::readFile(table);
    const std::size_t header = 32 * 3 + 33;
    EXPECT_EQ(bytes.size(), header + 2u * kRows * 40 + 1);
    EXPECT_EQ(getU32(&bytes[4]), 2u * kRows);
}

TEST(DbfProcesses, MaintenanceIsRefusedWhileAnotherProcessHoldsTheTable) {
    TempDir dir;
    const std::string table = dir.file("M.DBF");
    DbfTableBuilder::create(table, {{"ID", 'C', 4, 0}});
    ASSERT_EQ(dbftest::run("printf 'a\\nb\\n' | " + kTool + " append " + quoted(table), dir).status,
              0);
    ASSERT_EQ(dbftest::run(kTool + " delete " + quoted(table) + " 1", dir).status, 0);
    const auto before = dbftest::readFile(table);
    {
        TableHolder holder(table, true);
        ASSERT_TRUE(holder.holding());
        for (const char* command : {"pack", "zap"}) {
            const auto result = dbftest::run(kTool + " " + command + " " + quoted(table), dir);
            EXPECT_EQ(result.status, 3) << command;
            EXPECT_EQ(result.err, "Access denied to file " + table + "\n") << command;
        }
        EXPECT_EQ(dbftest::readFile(table), before);
        DbfTable exclusive(table, false, false);
        EXPECT_THROW(exclusive.open(), DbfError) << "exclusive open while another process reads";
        DbfTable shared(table, true, false);
        EXPECT_NO_THROW(shared.open());
    }
    {
        TableHolder holder(table, false);
        ASSERT_TRUE(holder.holding());
        DbfTable shared(table, true, false);
        EXPECT_THROW(shared.open(), DbfError) << "shared open while another process has it alone";
        EXPECT_EQ(dbftest::run(kTool + " dump " + quoted(table), dir).status, 3);
    }
    EXPECT_EQ(dbftest::run(kTool + " pack " + quoted(table), dir).status, 0);
    EXPECT_EQ(dbftest::run(kTool + " dump " + quoted(table), dir).out, "1\tb\n");
}

}  // namespace
}  // namespace storage
