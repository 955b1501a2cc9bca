// A table and production index written entirely by dbftool (create, append, index, more
// appends, delete, recall, then reindex), read by an independent implementation, Free
// Pascal's TDbf (the peer program of the index tests, compiled here): it walks every tag
// in our order and its seeks land where ours do.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dbftool_support.h"
#include "storage/mdx/tests/mdx_test_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::tool;

struct Walk {
    std::vector<std::uint32_t> records;
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::uint32_t>> seeks;  // key, record (0: past the end)
};

Walk peerWalk(const TempDir& dir, const std::string& table, const std::string& tag,
              const std::vector<std::string>& probes) {
    std::string lines;
    for (const std::string& p : probes) {
        lines += p + "\n";
    }
    dbftest::writeText(dir.file("probes.txt"), lines);
    const auto result = dbftest::run("'" + mdxtest::peer() + "' dump '" + dir.file("") + "' " +
                                         table + " " + tag + " '" + dir.file("probes.txt") + "'",
                                     dir);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    Walk walk;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) {
        const auto last = line.find_last_of(' ');
        if (line.rfind("R ", 0) == 0) {
            const auto second = line.find(' ', 2);
            walk.records.push_back(
                static_cast<std::uint32_t>(std::stoul(line.substr(2, second - 2))));
            walk.keys.push_back(second == std::string::npos ? "" : line.substr(second + 1));
        } else if (line.rfind("S ", 0) == 0) {
            walk.seeks.push_back({line.substr(2, last - 2),
                                  static_cast<std::uint32_t>(std::stoul(line.substr(last + 1)))});
        }
    }
    return walk;
}

Walk ourWalk(const TempDir& dir, const std::string& table, const std::string& tag,
             const std::vector<std::string>& probes) {
    Walk walk;
    walk.records =
        dbftooltest::recordsOf(tool("dump " + quoted(table) + " --deleted --tag " + tag, dir).out);
    std::string arguments;
    for (const std::string& p : probes) {
        arguments += " " + quoted(p);
    }
    std::istringstream in(
        tool("seek " + quoted(table) + " " + tag + arguments + " --deleted", dir).out);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        const auto last = line.find_last_of('\t');
        walk.seeks.push_back({line.substr(0, tab),
                              line.substr(tab + 1) == "eof"
                                  ? 0u
                                  : static_cast<std::uint32_t>(std::stoul(line.substr(last + 1)))});
    }
    return walk;
}

// Stored keys and their prefixes (what the programs seek), and keys below and beyond all.
// (TDbf puts a key that is neither a stored key nor a prefix of one on the first key that
// shares all but its last character, which may be a smaller key; such keys are left out.)
std::vector<std::string> probesOf(const std::vector<std::string>& keys) {
    std::vector<std::string> probes{"0", "9", "1", "77", "5001"};
    for (std::size_t i = 0; i < keys.size(); i += 41) {
        probes.push_back(keys[i]);
        probes.push_back(keys[i].substr(0, keys[i].size() / 2));
    }
    return probes;
}

struct Layout {
    const char* table;
    const char* fields;
    const char* keyField;
    const char* uniqueTag;
    const char* otherTag;  // on the field of that name, duplicates kept
};

// Row i: a key that repeats and a name that repeats.
std::string rowOf(const Layout& layout, int i) {
    char key[32];
    if (std::string(layout.keyField) == "ID") {
        std::snprintf(key, sizeof key, "0101%019d", (i * 7919) % 1201);
        return std::string(key) + "\t\tR" + std::to_string(i % 97) + "\n";  // ID, KVO, NVO
    }
    std::snprintf(key, sizeof key, i % 3 ? "%010lld" : "%012lld",
                  i % 3 ? 7700000000LL + (i * 31) % 1700 : 500100000000LL + (i * 31) % 900);
    return std::string(key) + "\tWater user " + std::to_string(i) + "\tW" + std::to_string(i % 89) +
           "\n";  // INN, NAME, OKPO
}

}  // namespace

TEST(DbftoolPeer, TDbfWalksAndSeeksWhatDbftoolWrote) {
    ASSERT_FALSE(mdxtest::peer().empty()) << "fpc could not compile mdx_peer.pas";
    const Layout layouts[] = {
        {"SVOGVR.DBF", mdxtest::kSvogvrFields, "ID", "IND", "NVO"},
        {"INN.DBF", mdxtest::kInnFields, "INN", "UNQ", "OKPO"},
    };
    TempDir dir;
    for (const Layout& layout : layouts) {
        const std::string path = dir.file(layout.table);
        const std::string table = quoted(path);
        ASSERT_EQ(tool("create " + table + " '" + layout.fields + "'", dir).status, 0);
        const auto append = [&](int from, int to) {
            std::string rows;
            for (int i = from; i <= to; ++i) {
                rows += rowOf(layout, i);
            }
            dbftest::writeText(dir.file("rows.txt"), rows);
            ASSERT_EQ(tool("append " + table + " " + quoted(dir.file("rows.txt")), dir).status, 0);
        };
        append(1, 1500);
        ASSERT_EQ(
            tool("index " + table + " " + layout.uniqueTag + " " + layout.keyField + " --unique",
                 dir)
                .status,
            0);
        ASSERT_EQ(
            tool("index " + table + " " + layout.otherTag + " " + layout.otherTag, dir).status, 0);
        // Then rows one process after another (inserts, deferred splits), deletions and
        // recalls, all keeping both tags in step.
        for (int from = 1501; from <= 2300; from += 200) {
            append(from, from + 199);
        }
        std::string every10th, every30th;
        for (int r = 10; r <= 2300; r += 10) {
            every10th += " " + std::to_string(r);
            every30th += r % 30 == 0 ? " " + std::to_string(r) : "";
        }
        ASSERT_EQ(tool("delete " + table + every10th, dir).status, 0);
        ASSERT_EQ(tool("recall " + table + every30th, dir).status, 0);
        const auto check = tool("check " + table, dir);
        EXPECT_EQ(check.status, 0) << check.out;

        const auto compareWithPeer = [&](const std::string& when) {
            for (const char* tag : {layout.uniqueTag, layout.otherTag}) {
                const std::string what = std::string(layout.table) + " tag " + tag + when;
                const Walk theirs = peerWalk(dir, layout.table, tag,
                                             probesOf(peerWalk(dir, layout.table, tag, {}).keys));
                const Walk ours = ourWalk(dir, path, tag, probesOf(theirs.keys));
                EXPECT_GT(ours.records.size(), 1000u) << what << ": deep enough to have branches";
                EXPECT_EQ(ours.records, theirs.records) << what;
                ASSERT_EQ(ours.seeks.size(), theirs.seeks.size()) << what;
                for (std::size_t i = 0; i < ours.seeks.size(); ++i) {
                    EXPECT_EQ(ours.seeks[i], theirs.seeks[i]) << what << ", seek " << i;
                }
            }
            EXPECT_EQ(dbftest::readFile(path).at(28), 1)
                << layout.table << when << ": TDbf found the index";
        };
        compareWithPeer("");
        // Rebuilt as the index states its tags: the tag that keeps repeated keys keeps them.
        const auto rebuilt = tool("reindex " + table, dir);
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        const auto checkRebuilt = tool("check " + table, dir);
        EXPECT_EQ(checkRebuilt.status, 0) << layout.table << "\n" << checkRebuilt.out;
        const int live = 2300 - 2300 / 10 + 2300 / 30;  // a build leaves deleted records out
        EXPECT_NE(checkRebuilt.out.find("tag " + std::string(layout.otherTag) + " on " +
                                        layout.otherTag + ": " + std::to_string(live) + " entries"),
                  std::string::npos)
            << layout.table << "\n"
            << checkRebuilt.out;
        compareWithPeer(", rebuilt");
    }
}
