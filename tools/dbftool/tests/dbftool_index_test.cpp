// dbftool's index commands (index, droptag, dump --tag, seek, check) and the writing
// commands keeping the production index in step, as scripts use them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbftool_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::recordsOf;
using dbftooltest::tool;
using Records = std::vector<std::uint32_t>;

// A table in code page 866 with five rows (record 5 deleted) and three tags: IND on ID
// (unique; record 4 repeats record 2's ID), NVO on NVO, LEN on LEN (descending).
struct Indexed {
    TempDir dir;
    std::string path = dir.file("T.DBF");
    std::string table = dbftest::quoted(path);

    Indexed() {
        EXPECT_EQ(
            tool("create " + table + " 'ID,C,10,0;NVO,C,20,0;LEN,N,10,3;' --mark", dir).status, 0);
        dbftest::writeText(
            dir.file("rows.txt"),
            "03\tОка\t5\n01\tВолга\t12.5\n02\tДон\t3\n01\tВолга-2\t7\n04\tАмур\t-1\n");
        EXPECT_EQ(tool("append " + table + " " + quoted(dir.file("rows.txt")), dir).status, 0);
        EXPECT_EQ(tool("delete " + table + " 5", dir).status, 0);
        for (const char* tag : {"IND ID --unique", "NVO NVO", "LEN LEN --descending"}) {
            const auto built = tool("index " + table + " " + tag, dir);
            EXPECT_EQ(built.status, 0) << tag << "\n" << built.err;
        }
    }
    Records order(const std::string& tag, const std::string& options = "") const {
        return recordsOf(tool("dump " + table + " --tag " + tag + options, dir).out);
    }
    std::string run(const std::string& command, const std::string& arguments = "") const {
        const auto result = tool(command + " " + table + " " + arguments, dir);
        EXPECT_EQ(result.status, 0) << command << " " << arguments << "\n" << result.err;
        return result.out;
    }
    int checkStatus() const { return tool("check " + table, dir).status; }
};

}  // namespace

TEST(DbftoolIndex, BuildsTagsAndWalksAndSeeksThem) {
    Indexed t;
    EXPECT_EQ(dbftest::readFile(t.path).at(28), 1) << "the table names its production index";
    const auto mdx = dbftest::readFile(t.dir.file("T.mdx"));
    EXPECT_EQ(mdx.size() % 512, 0u);
    EXPECT_EQ(mdx.at(28), 3) << "three tags";

    EXPECT_EQ(t.order("IND"), (Records{2, 3, 1})) << "unique: record 4 repeats 01, 5 deleted";
    // Code page 866 byte order: А 0x80 < В 0x82 < Д 0x84 < О 0x8E; equal keys by record.
    EXPECT_EQ(t.order("nvo"), (Records{2, 4, 3, 1}));
    EXPECT_EQ(t.order("LEN"), (Records{2, 4, 1, 3}));
    EXPECT_EQ(t.run("dump", "--tag IND --deleted"),
              "2\t\t01\tВолга\t12.500\n"
              "3\t\t02\tДон\t3.000\n"
              "1\t\t03\tОка\t5.000\n");

    EXPECT_EQ(t.run("seek", "IND 0 01 015 03 05"),
              "0\tfound\t2\n01\tfound\t2\n015\tnear\t3\n03\tfound\t1\n05\teof\n");
    EXPECT_EQ(t.run("seek", "NVO Вол 'Волга ' Е Я"),
              "Вол\tfound\t2\nВолга \tfound\t2\nЕ\tnear\t1\nЯ\teof\n");
    // Descending: the next key in tag order is the next smaller number.
    EXPECT_EQ(t.run("seek", "LEN 7 100 6 -5"), "7\tfound\t4\n100\tnear\t2\n6\tnear\t1\n-5\teof\n");
    // Record 5 (Амур) is in no tag; a deleted record reached by a seek is passed over.
    EXPECT_EQ(t.run("delete", "1"), "");
    EXPECT_EQ(t.run("seek", "NVO Ок Дон"), "Ок\teof\nДон\tfound\t3\n");
    EXPECT_EQ(t.run("seek", "NVO Ок --deleted"), "Ок\tfound\t1\n");

    EXPECT_EQ(t.run("check"),
              "tag IND on ID: 3 entries\ntag LEN on LEN: 4 entries\n"
              "tag NVO on NVO: 4 entries\n");
}

TEST(DbftoolIndex, WritesKeepEveryTagInStep) {
    Indexed t;
    t.run("recall", "5");  // left out of the build: its key comes back into every tag
    EXPECT_EQ(t.order("IND"), (Records{2, 3, 1, 5}));
    EXPECT_EQ(t.order("NVO"), (Records{5, 2, 4, 3, 1}));

    dbftest::writeText(t.dir.file("more.txt"), "00\tНева\t0\n01\tВолга-3\t100\n");
    t.run("append", dbftest::quoted(t.dir.file("more.txt")));
    EXPECT_EQ(t.order("IND"), (Records{6, 2, 3, 1, 5})) << "7 repeats 01: not in the unique tag";
    EXPECT_EQ(t.order("NVO"), (Records{5, 2, 4, 7, 3, 6, 1}));
    EXPECT_EQ(t.order("LEN"), (Records{7, 2, 4, 1, 3, 6, 5}));
    EXPECT_EQ(t.checkStatus(), 0);

    t.run("delete", "2 3");
    EXPECT_EQ(t.order("IND"), (Records{6, 1, 5}));
    EXPECT_EQ(t.order("IND", " --deleted"), (Records{6, 2, 3, 1, 5}));
    EXPECT_EQ(t.checkStatus(), 0);

    t.run("pack");  // records 2 and 3 go; 4 -> 2, 5 -> 3, 6 -> 4, 7 -> 5; tags rebuilt
    EXPECT_EQ(t.order("IND"), (Records{4, 2, 1, 3})) << "01 now held by record 2 (was 4)";
    EXPECT_EQ(t.order("NVO"), (Records{3, 2, 5, 4, 1}));
    EXPECT_EQ(t.checkStatus(), 0);

    t.run("zap");
    EXPECT_EQ(t.run("dump", "--tag NVO"), "");
    EXPECT_EQ(t.run("seek", "IND 01"), "01\teof\n");
    t.run("append", dbftest::quoted(t.dir.file("more.txt")));
    EXPECT_EQ(t.order("IND"), (Records{1, 2}));
    EXPECT_EQ(t.run("check"),
              "tag IND on ID: 2 entries\ntag LEN on LEN: 2 entries\n"
              "tag NVO on NVO: 2 entries\n");
}

TEST(DbftoolIndex, ReplacingAndDroppingTags) {
    Indexed t;
    t.run("index", "IND ID");  // replaced: no longer unique
    EXPECT_EQ(t.order("IND"), (Records{2, 4, 3, 1}));
    t.run("droptag", "nvo");
    t.run("droptag", "LEN");
    EXPECT_EQ(t.run("check"), "tag IND on ID: 4 entries\n");
    t.run("droptag", "IND");
    const auto bare = dbftest::readFile(t.dir.file("T.mdx"));
    EXPECT_EQ(bare.size(), 2048u) << "the last tag leaves the bare header";
    EXPECT_EQ(bare.at(28), 0);
    t.run("append",
          dbftest::quoted(t.dir.file("rows.txt")));  // an index without tags: nothing to do
    EXPECT_EQ(t.run("check"), "no tags\n");
}

TEST(DbftoolIndex, RefusesWhatCannotBeBuiltOrFound) {
    Indexed t;
    const std::string table = t.table;
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // start of standard error
    };
    const Case cases[] = {
        {"index " + table + " IND", 2, "dbftool index: expects TABLE TAG KEY"},
        {"index " + table + " X NVO+ID", 3,
         "Index expression NVO+ID is not supported: only a single field name of the table is "
         "indexed\n"},
        {"index " + table + " ABCDEFGHIJK ID", 3,
         "Index tag name ABCDEFGHIJK is longer than 10 characters\n"},
        {"index " + table + " X " + std::string(220, 'I'), 3,
         "Index expression " + std::string(220, 'I') + " is longer than 219 characters\n"},
        {"droptag " + table + " NOPE", 3, "Cannot find index tag NOPE\n"},
        {"dump " + table + " --tag NOPE", 3, "Cannot find index tag NOPE\n"},
        {"seek " + table + " NOPE 1", 3, "Cannot find index tag NOPE\n"},
        {"seek " + table + " IND", 2, "dbftool seek: expects TABLE TAG KEY..."},
        {"seek " + table + " LEN 1,5", 2, "dbftool seek: not a number: 1,5"},
        {"check", 2, "dbftool check: expects TABLE"},
    };
    for (const Case& c : cases) {
        const auto result = tool(c.arguments, t.dir);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.arguments;
    }
    EXPECT_EQ(t.checkStatus(), 0) << "the refusals changed nothing";

    // 47 tags fit the header area; a 48th does not.
    for (int i = 3; i < 47; ++i) {
        ASSERT_EQ(tool("index " + table + " T" + std::to_string(i) + " NVO", t.dir).status, 0);
    }
    const auto full = tool("index " + table + " T47 NVO", t.dir);
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.err, "Index file " + t.dir.file("T.mdx") + " has no room for another tag\n");
    EXPECT_EQ(tool("index " + table + " T46 ID", t.dir).status, 0) << "replacing still works";
}

TEST(DbftoolIndex, TagsAreBuiltOnlyWithTheTableToOneself) {
    Indexed t;
    const std::string fifo = t.dir.file("rows.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An appender holds the table open (shared) while it waits for more rows.
    const pid_t appender = dbftooltest::start({"append", t.path, fifo}, t.dir.file("append.log"));
    {
        std::ofstream rows(fifo);
        rows << "09\tУрал\t1\n" << std::flush;
        for (int i = 0; i < 500 && recordsOf(t.run("dump")).size() < 5; ++i) {
            usleep(10000);
        }
        ASSERT_EQ(recordsOf(t.run("dump")).size(), 5u) << "the appender's row arrived";
        const auto refused = tool("index " + t.table + " NEW ID", t.dir);
        EXPECT_EQ(refused.status, 3);
        EXPECT_EQ(
            refused.err.rfind("File " + t.path + " is in use by another workstation or program", 0),
            0u)
            << refused.err;
        EXPECT_EQ(tool("droptag " + t.table + " IND", t.dir).status, 3);
    }
    EXPECT_EQ(dbftooltest::finish(appender), 0) << dbftest::readText(t.dir.file("append.log"));
    EXPECT_EQ(t.order("NVO"), (Records{2, 4, 3, 1, 6})) << "the appender kept the tags in step";
    t.run("index", "NEW ID");
    EXPECT_EQ(t.checkStatus(), 0);
}

// A leaf entry whose record number is past 2^31 (4294967280) is named as it is, never as
// the negative number it would be in 32 signed bits.
TEST(DbftoolIndex, ARecordNumberPast2To31IsShownAsItIs) {
    Indexed t;
    auto mdx = dbftest::readFile(t.dir.file("T.mdx"));
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(mdx.at(at) | (mdx.at(at + 1) << 8) |
                                          (mdx.at(at + 2) << 16) | (mdx.at(at + 3) << 24));
    };
    const std::size_t tagHeader = u32(544) * 512;   // the first tag's, IND
    const std::size_t leaf = u32(tagHeader) * 512;  // its root, a leaf over five records
    ASSERT_GE(u32(leaf), 3u) << "entries in the leaf";
    ASSERT_EQ(u32(leaf + 8), 2u) << "the first entry: record 2, ID 01";
    for (std::size_t i = 0; i < 4; ++i) {
        mdx.at(leaf + 8 + i) = std::uint8_t{0xF0} | (i == 0 ? 0 : 0x0F);
    }
    ASSERT_EQ(u32(leaf + 8), 4294967280u);
    dbftest::writeFile(t.dir.file("T.mdx"), mdx);
    const auto sought = tool("seek " + t.table + " IND 01", t.dir);
    EXPECT_EQ(sought.status, 3);
    EXPECT_NE(sought.err.find("4294967280"), std::string::npos) << sought.err;
    EXPECT_EQ(sought.err.find("-16"), std::string::npos) << sought.err;
}

// A leaf entry whose record number is 0 (which a walk along the tag would take for its end)
// or lies beyond the table: check reports it, dump --tag and seek fail with the index's
// error rather than answer as if the tag ended there.
TEST(DbftoolIndex, ALeafEntryWithoutARecordOfTheTableIsDamageNotTheEnd) {
    struct Case {
        std::size_t entry;  // in IND's only leaf: 0 "01" (record 2), 1 "02" (3), 2 "03" (1)
        std::uint32_t record;
        std::string problem;  // check's
        std::string dumped;   // dump --tag IND's lines before it fails
    };
    const Case cases[] = {
        {0, 0, "tag IND: page %p: entry \"01\" has record number 0\n", ""},
        {1, 0, "tag IND: page %p: entry \"02\" has record number 0\n", "2\t01\tВолга\t12.500\n"},
        {2, 9,
         "tag IND: entry for record 9 beyond the table\ntag IND: key \"03\" of record 1 is "
         "missing\n",
         "2\t01\tВолга\t12.500\n3\t02\tДон\t3.000\n"},
    };
    for (const Case& c : cases) {
        Indexed t;
        const std::string index = t.dir.file("T.mdx");
        auto mdx = dbftest::readFile(index);
        const auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(mdx.at(at) | (mdx.at(at + 1) << 8) |
                                              (mdx.at(at + 2) << 16) | (mdx.at(at + 3) << 24));
        };
        const std::uint32_t root = u32(u32(544) * 512);  // the first tag's, IND: one leaf
        const std::size_t item = 512 * std::size_t{root} + 8 + 16 * c.entry;  // items of 16
        ASSERT_EQ(u32(512 * std::size_t{root}), 3u) << "entries in the leaf";
        for (std::size_t i = 0; i < 4; ++i) {
            mdx.at(item + i) = static_cast<std::uint8_t>(c.record >> (8 * i));
        }
        dbftest::writeFile(index, mdx);
        std::string problem = c.problem;
        if (const std::size_t at = problem.find("%p"); at != std::string::npos) {
            problem.replace(at, 2, std::to_string(root));
        }
        const auto check = tool("check " + t.table, t.dir);
        EXPECT_EQ(check.status, 1) << c.entry;
        EXPECT_EQ(check.out, problem) << c.entry;

        const std::string error = "Index file " + index + " is corrupted (record " +
                                  std::to_string(c.record) + " of a leaf of tag IND is not in " +
                                  "the table (page " + std::to_string(root) + "))\n";
        const auto dump = tool("dump " + t.table + " --tag IND", t.dir);
        EXPECT_EQ(dump.status, 3) << c.entry;
        EXPECT_EQ(dump.out, c.dumped) << c.entry;
        EXPECT_EQ(dump.err, error) << c.entry;
        const std::string key = c.entry == 0 ? "01" : c.entry == 1 ? "015" : "025";
        const auto seek = tool("seek " + t.table + " IND " + key, t.dir);
        EXPECT_EQ(seek.status, 3) << c.entry << " " << seek.out;
        EXPECT_EQ(seek.err, error) << c.entry;
    }
}

TEST(DbftoolIndex, CheckNamesWhatDisagrees) {
    Indexed t;
    // Record 3's NVO rewritten behind the index's back: "Дон" (84 AE AD) -> "Дом" (84 AE AC).
    auto bytes = dbftest::readFile(t.path);
    const std::size_t header = bytes.at(8) | (bytes.at(9) << 8);
    const std::size_t record = bytes.at(10) | (bytes.at(11) << 8);
    bytes.at(header + 2 * record + 1 + 10 + 2) = 0xAC;
    dbftest::writeFile(t.path, bytes);
    const auto changed = tool("check " + t.table, t.dir);
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out,
              "tag NVO: entry \"Дон\" for record 3, which does not give that key\n"
              "tag NVO: record 3 with key \"Дом\" is missing\n");

    // The table no longer names its index: appends leave it alone, check says so, and
    // the next tag built into it rebuilds the others.
    t.run("index", "NVO NVO");
    bytes = dbftest::readFile(t.path);
    bytes.at(28) = 0;
    dbftest::writeFile(t.path, bytes);
    const auto before = dbftest::readFile(t.dir.file("T.mdx"));
    t.run("append", dbftest::quoted(t.dir.file("rows.txt")));
    EXPECT_EQ(dbftest::readFile(t.dir.file("T.mdx")), before);
    const auto unnamed = tool("check " + t.table, t.dir);
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.out.find("does not name " + t.dir.file("T.mdx") + " (byte 28 is 0)"),
              std::string::npos)
        << unnamed.out;
    EXPECT_NE(unnamed.out.find("tag NVO: record 6 with key \"Ока\" is missing"), std::string::npos)
        << unnamed.out;
    t.run("index", "X NVO");
    EXPECT_EQ(t.checkStatus(), 0);
    EXPECT_EQ(dbftest::readFile(t.path).at(28), 1);

    // A damaged index: the root page of the first tag claims more keys than a page holds.
    auto mdx = dbftest::readFile(t.dir.file("T.mdx"));
    const std::size_t tagHeader = 512 * (mdx.at(544) | (mdx.at(545) << 8));
    const std::size_t root = 512 * (mdx.at(tagHeader) | (mdx.at(tagHeader + 1) << 8));
    mdx.at(root + 1) = 0x7F;
    dbftest::writeFile(t.dir.file("T.mdx"), mdx);
    const auto damaged = tool("check " + t.table, t.dir);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.out.find("Index file " + t.dir.file("T.mdx") + " is corrupted"),
              std::string::npos)
        << damaged.out;
    const auto append =
        tool("append " + t.table + " " + dbftest::quoted(t.dir.file("rows.txt")), t.dir);
    EXPECT_EQ(append.status, 3) << "a write through a damaged index fails";
    EXPECT_EQ(append.err, "Index file " + t.dir.file("T.mdx") + " is corrupted\n");
}
