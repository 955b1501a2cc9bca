// Several dbftool processes writing one table with its production index open at once:
// four appenders and one process deleting and recalling records. Afterwards the index
// agrees with the table (dbftool check) and every row is in the tags.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbftool_support.h"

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
