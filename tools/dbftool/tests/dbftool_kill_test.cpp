// Pack and zap killed (SIGKILL) at each rename they make: dbftool runs under a tracer that
// stops it as it enters its n-th rename system call and kills it there, before the rename
// happens. At every such moment the names T.DBF and T.mdx hold the old pair, or the table
// alone, or the new pair, never a table with the index of another set of records; the next
// open (check) puts right what the kill left, with no work file behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dbftool_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::tool;
using Bytes = std::vector<std::uint8_t>;

bool isRename(std::uint64_t call) {
    return
#ifdef SYS_rename
        call == SYS_rename ||
#endif
        call == SYS_renameat || call == SYS_renameat2;
}

// Runs dbftool with `arguments` under a tracer and kills it as it enters its `renameNumber`-
// th rename. Returns true when it was killed there, false when it ended before (its exit
// status in *status).
bool runKilledAtRename(const std::vector<std::string>& arguments, int renameNumber, int* status) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<std::string> words{dbftooltest::kTool};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // the leak check at exit traces the process itself, which a traced one cannot allow
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(words[0].c_str(), argv.data());
        ::_exit(127);
    }
    int wait = 0;
    ::waitpid(child, &wait, 0);  // stopped at the exec
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int renames = 0;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(signal));
        signal = 0;
        if (::waitpid(child, &wait, 0) != child) {
            *status = -1;
            return false;
        }
        if (WIFEXITED(wait) || WIFSIGNALED(wait)) {
            *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            return false;
        }
        if (!WIFSTOPPED(wait)) {
            continue;
        }
        if (WSTOPSIG(wait) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(wait);  // a signal of its own: handed on
            continue;
        }
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && isRename(info.entry.nr) &&
            ++renames == renameNumber) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
            return true;
        }
    }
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

}  // namespace
