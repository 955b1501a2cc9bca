// Several dbftool processes writing one table with its production index open at once:
// four appenders and one process deleting and recalling records. Afterwards the index
// agrees with the table (dbftool check) and every row is in the tags. Also what dbftool
// says when another program holds a lock or the table, and where locks do not reach the
// file server.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbftool_support.h"
#include "storage/dbf/dbf_table.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/tests/support/share_mount.h"

namespace {

using dbftest::quoted;
using dbftooltest::tool;

constexpr int kInitial = 40;
constexpr int kPerAppender = 200;

// Row i of appender `who`: a key of its own, except every tenth row, whose key all four
// appenders share (so the unique tag holds it once, for the lowest record); names repeat.
std::string rowOf(char who, int i) {
    char id[24];
    if (i % 10 == 0) {
        std::snprintf(id, sizeof id, "DUP%03d", i / 10);
    } else {
        std::snprintf(id, sizeof id, "%c%05d", who, i);
    }
    return std::string(id) + "\tРека " + std::to_string(i % 13) + "\n";
}

}  // namespace

TEST(DbftoolSharing, FourAppendersAndADeleterKeepTheIndexSound) {
    dbftest::TempDir dir;
    const std::string path = dir.file("S.DBF");
    const std::string table = quoted(path);
    ASSERT_EQ(tool("create " + table + " 'ID,C,23,0;NVO,C,30,0;' --mark", dir).status, 0);
    std::string initial;
    for (int i = 1; i <= kInitial; ++i) {
        initial += "S" + std::to_string(1000 + i) + "\tОзеро " + std::to_string(i % 5) + "\n";
    }
    dbftest::writeText(dir.file("initial.txt"), initial);
    ASSERT_EQ(tool("append " + table + " " + quoted(dir.file("initial.txt")), dir).status, 0);
    ASSERT_EQ(tool("index " + table + " IND ID --unique", dir).status, 0);
    ASSERT_EQ(tool("index " + table + " NVO NVO", dir).status, 0);

    // Each appender is a series of dbftool append processes, 20 rows each, so that their
    // rows surely interleave. (A process appending a long file takes the index lock again
    // at once after each row; the others, trying every 50 ms, get in only now and then.)
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    const auto fail = [&](const std::string& text) {
        const std::lock_guard<std::mutex> hold(failuresMutex);
        failures.push_back(text);
    };
    std::vector<std::thread> appenders;
    for (const char who : {'A', 'B', 'C', 'D'}) {
        appenders.emplace_back([&, who] {
            for (int batch = 0; batch < kPerAppender / 20; ++batch) {
                std::string rows;
                for (int i = 1; i <= 20; ++i) {
                    rows += rowOf(who, batch * 20 + i);
                }
                const std::string file = dir.file(std::string("rows") + who + ".txt");
                const std::string log = dir.file(std::string("log") + who);
                dbftest::writeText(file, rows);
                if (dbftooltest::finish(dbftooltest::start({"append", path, file}, log)) != 0) {
                    fail(std::string("append by ") + who + ": " + dbftest::readText(log));
                }
            }
        });
    }
    // Meanwhile every initial record is deleted, and every third one recalled again.
    appenders.emplace_back([&] {
        for (int n = 1; n <= kInitial; ++n) {
            const std::string log = dir.file("delete.log");
            if (dbftooltest::finish(dbftooltest::start({"delete", path, std::to_string(n)}, log)) !=
                    0 ||
                (n % 3 == 0 && dbftooltest::finish(dbftooltest::start(
                                   {"recall", path, std::to_string(n)}, log)) != 0)) {
                fail("delete or recall of " + std::to_string(n) + ": " + dbftest::readText(log));
            }
        }
    });
    for (std::thread& t : appenders) {
        t.join();
    }
    for (const std::string& f : failures) {
        ADD_FAILURE() << f;
    }

    const auto check = tool("check " + table, dir);
    EXPECT_EQ(check.status, 0) << check.out;
    const std::size_t total = kInitial + 4 * kPerAppender;
    const auto info = tool("info " + table, dir).out;
    EXPECT_NE(info.find("records: " + std::to_string(total) + "\n"), std::string::npos) << info;
    // Every row is in the tag that keeps duplicates, and each distinct ID in the unique one.
    EXPECT_EQ(dbftooltest::lineCount(tool("dump " + table + " --tag NVO --deleted", dir).out),
              total);
    const std::size_t distinct = kInitial + 4 * (kPerAppender - kPerAppender / 10) + 20;
    EXPECT_EQ(dbftooltest::lineCount(tool("dump " + table + " --tag IND --deleted", dir).out),
              distinct);
    // The appenders' rows are interleaved: they did run at the same time.
    int switches = 0;
    char last = 0;
    std::istringstream dump(tool("dump " + table + " --deleted", dir).out);
    for (std::string line; std::getline(dump, line);) {
        const std::string id = line.substr(line.find('\t', line.find('\t') + 1) + 1, 3);
        if (id == "DUP" || id[0] == 'S') {
            continue;
        }
        switches += last != 0 && id[0] != last ? 1 : 0;
        last = id[0];
    }
    EXPECT_GT(switches, 3);
    // The deletion marks as the deleter left them, seen through the tag.
    std::set<std::uint32_t> visible;
    for (const std::uint32_t r :
         dbftooltest::recordsOf(tool("dump " + table + " --tag IND", dir).out)) {
        visible.insert(r);
    }
    for (std::uint32_t n = 1; n <= kInitial; ++n) {
        EXPECT_EQ(visible.count(n), n % 3 == 0 ? 1u : 0u) << "record " << n;
    }
}

TEST(DbftoolSharing, AHeldLockOrTableIsReportedWithTheTableAndWhoHoldsIt) {
    dbftest::TempDir dir;
    const std::string path = dir.file("L.DBF");
    const std::string table = quoted(path);
    ASSERT_EQ(tool("create " + table + " 'ID,C,10,0;'", dir).status, 0);
    dbftest::writeText(dir.file("rows.txt"), "01\n02\n");
    ASSERT_EQ(tool("append " + table + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    ASSERT_EQ(tool("index " + table + " IND ID", dir).status, 0);
    const std::string append = "append " + table + " " + quoted(dir.file("rows.txt"));
    const std::string held =
        " is held by another workstation or program; try again when it is done\n";

    // This process plays the other workstation: the table open, and one lock held at a time.
    storage::DbfTable other(path, true, true);
    other.open();
    auto index =
        storage::mdx::MdxIndex::open(dir.file("L.mdx"), storage::mdx::indexOptionsFor(other));
    struct Case {
        const char* holding;
        std::string arguments;
        std::string first;  // start of the engine's line
        std::string tool;   // dbftool's own line
    };
    const Case cases[] = {
        // --lock-wait 0: the writer gives up at once, and says how long it waited
        {"header", "--lock-wait 0 " + append,
         "Can not Lock file " + path + " (held by another workstation or program; waited 0.0 s)\n",
         "dbftool append: " + path + held},
        {"index", append + " --lock-wait=0", "Could not lock indexes for Table ",
         "dbftool append: " + path + held},
        {"table", "pack " + table,
         "File " + path + " is in use by another workstation or program\n",
         "dbftool pack: " + path + held},
    };
    for (const Case& c : cases) {
        const std::string what = c.holding;
        if (what == "header") {
            ASSERT_TRUE(other.lockHeader());
        } else if (what == "index") {
            index->lock();
        }
        const auto result = tool(c.arguments, dir);
        if (what == "header") {
            other.unlockTable();
        } else if (what == "index") {
            index->unlock();
        }
        EXPECT_EQ(result.status, 3) << c.arguments;
        EXPECT_EQ(result.err.rfind(c.first, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\n" + c.tool), std::string::npos) << result.err;
    }
    index->close();
    other.close();
    EXPECT_EQ(dbftooltest::lineCount(tool("dump " + table, dir).out), 2u) << "nothing written";
    EXPECT_EQ(tool("check " + table, dir).status, 0);
}

// On a share whose mount keeps byte-range locks on this machine (sharefs with its locks
// local, its source named "nobrl" as a cifs mount with that option is), every writing
// command is refused with the mount and the option named, unless --no-locks-ok is given;
// the reading commands work without it.
TEST(DbftoolSharing, WritesWhereLocksStayOnThisMachineOnlyWhenAllowed) {
    if (const std::string why = storagetest::ShareMount::unavailableWhy(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    dbftest::TempDir dir;
    storagetest::ShareMount share(storagetest::shareOptions("nolocks"));
    const std::string table = quoted(share.file(storagetest::ShareMount::Side::A, "N.DBF"));
    const std::string rows = quoted(dir.file("rows.txt"));
    dbftest::writeText(dir.file("rows.txt"), "02\tДон\n01\tВолга\n");
    const std::string refused = "Locks on file " + share.a() +
                                "/N.DBF do not reach the file server: "
                                "writing is refused (fuse.sharefs at " +
                                share.a() + ", option nobrl)\n";
    const std::string hint =
        "the folder's mount keeps byte-range locks on this machine, where other "
        "workstations do not see them; give --no-locks-ok only when nobody "
        "else uses the folder\n";

    const auto create = tool("create " + table + " 'ID,C,10,0;NVO,C,20,0;'", dir);
    EXPECT_EQ(create.status, 3);
    EXPECT_EQ(create.err, refused + "dbftool create: " + hint);
    for (const std::string& allowed : {"--no-locks-ok create " + table + " 'ID,C,10,0;NVO,C,20,0;'",
                                       "append " + table + " " + rows + " --no-locks-ok",
                                       "--no-locks-ok index " + table + " IND ID"}) {
        const auto result = tool(allowed, dir);
        EXPECT_EQ(result.status, 0) << allowed << "\n" << result.err;
    }
    const std::string dump = "1\t02\tДон\n2\t01\tВолга\n";
    const struct {
        std::string arguments;
        std::string out;  // part of standard output
    } reads[] = {
        {"info " + table, "\nrecords: 2\n"},
        {"dump " + table, dump},
        {"seek " + table + " IND 01", "01\tfound\t2\n"},
        {"check " + table, "tag IND on ID: 2 entries\n"},
    };
    for (const auto& read : reads) {
        const auto result = tool(read.arguments, dir);
        EXPECT_EQ(result.status, 0) << read.arguments << "\n" << result.err;
        EXPECT_NE(result.out.find(read.out), std::string::npos) << read.arguments << "\n"
                                                                << result.out;
    }
    for (const std::string& command :
         {"append " + table + " " + rows, "delete " + table + " 1", "recall " + table + " 1",
          "pack " + table, "zap " + table, "index " + table + " X NVO", "droptag " + table + " IND",
          "reindex " + table, "restructure " + table + " 'ID,C,12,0;'"}) {
        const auto result = tool(command, dir);
        EXPECT_EQ(result.status, 3) << command << "\n" << result.err;
        const std::string name = command.substr(0, command.find(' '));
        EXPECT_EQ(result.err, refused + "dbftool " + name + ": " + hint) << command;
    }
    EXPECT_EQ(tool("dump " + table, dir).out, dump) << "nothing written";
    EXPECT_EQ(tool("check " + table, dir).out, "tag IND on ID: 2 entries\n");
}
