// dbftool reindex building a production index that is missing: with the tags a program
// gives its tables (--tags-of), or with tags defined on the command line (--tag), and
// refusing what it cannot build before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dbftool_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::recordsOf;
using dbftooltest::tool;
using Records = std::vector<std::uint32_t>;

// A table with `rows`, made by the tool itself; its header then names a production index
// that is not there, as a table restored from a backup without its ".mdx" does.
std::string tableWith(const TempDir& dir, const std::string& name, const std::string& fields,
                      const std::string& rows) {
    const std::string path = dir.file(name);
    EXPECT_EQ(tool("create " + quoted(path) + " '" + fields + "' --mark", dir).status, 0);
    dbftest::writeText(dir.file("rows.txt"), rows);
    EXPECT_EQ(tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    auto bytes = dbftest::readFile(path);
    bytes.at(28) = 1;
    dbftest::writeFile(path, bytes);
    return path;
}

std::set<std::string> filesIn(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace

TEST(DbftoolReindex, BuildsAMissingIndexWithTheTagsOfAProgram) {
    struct Case {
        std::string program, table, fields, rows;
        std::string index;  // the file the build makes
        std::string check;  // dbftool check's report
        std::string seek;   // TAG KEY...
        std::string found;
    };
    const Case cases[] = {
        {"waterbook", "SVOGVR.DBF", "ID,C,23,0;NVO,C,60,0;",
         "03\tОка\n01\tВолга\n02\tДон\n01\tВолга-2\n", "SVOGVR.mdx", "tag IND on ID: 3 entries\n",
         "IND 01 015 04", "01\tfound\t2\n015\tnear\t3\n04\teof\n"},
        // any letter case of the name on disk
        {"waterbook", "bvuovr.dbf", "KOD,C,4,0;NAME,C,60,0;",
         "0102\tМосковское\n0101\tВерхне-Волжское\n0102\tещё одно\n", "bvuovr.mdx",
         "tag KOD on KOD: 2 entries\n", "kod 0101 0102 0103",
         "0101\tfound\t2\n0102\tfound\t1\n0103\teof\n"},
        // partybook's tag keeps every record, a repeated INN too
        {"partybook", "INN.DBF", "INN,C,12,0;NAME,C,200,0;",
         "7701000001\tА\n5000000002\tБ\n7701000001\tВ\n", "INN.mdx", "tag IND on INN: 3 entries\n",
         "IND 77 7702", "77\tfound\t1\n7702\teof\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string table = quoted(tableWith(dir, c.table, c.fields, c.rows));
        EXPECT_EQ(tool("check " + table, dir).status, 1) << c.table << ": the index is missing";
        const auto built = tool("reindex " + table + " --tags-of " + c.program, dir);
        EXPECT_EQ(built.status, 0) << c.table << "\n" << built.err;
        EXPECT_EQ(filesIn(dir),
                  (std::set<std::string>{c.table, c.index, "rows.txt", "run.out", "run.err"}))
            << c.table << ": the index and no work file left";
        EXPECT_EQ(dbftest::readFile(dir.file(c.table)).at(28), 1) << c.table;
        const auto check = tool("check " + table, dir);
        EXPECT_EQ(check.status, 0) << c.table;
        EXPECT_EQ(check.out, c.check);
        EXPECT_EQ(tool("seek " + table + " " + c.seek, dir).out, c.found) << c.table;
    }
}

TEST(DbftoolReindex, BuildsTheTagsDefinedOnTheCommandLine) {
    TempDir dir;
    const std::string path = tableWith(dir, "T.DBF", "ID,C,10,0;LEN,N,10,3;NAME,C,20,0;",
                                       "03\t5\tОка\n01\t12.5\tВолга\n02\t3\tДон\n01\t7\tВолга\n");
    auto bytes = dbftest::readFile(path);
    bytes.at(28) = 0;  // a table that never had an index
    dbftest::writeFile(path, bytes);
    const std::string table = quoted(path);
    const auto built = tool("reindex " + table +
                                " --tag IND:ID:unique --tag LEN:LEN:descending"
                                " --tag 'NAME: NAME :Unique'",
                            dir);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(dbftest::readFile(path).at(28), 1);
    EXPECT_EQ(tool("check " + table, dir).out,
              "tag IND on ID: 3 entries\ntag LEN on LEN: 4 entries\n"
              "tag NAME on NAME: 3 entries\n");
    const auto order = [&](const std::string& tag) {
        return recordsOf(tool("dump " + table + " --tag " + tag, dir).out);
    };
    EXPECT_EQ(order("IND"), (Records{2, 3, 1}));
    EXPECT_EQ(order("LEN"), (Records{2, 4, 1, 3}));
    // Code page 866: В 0x82 < Д 0x84 < О 0x8E.
    EXPECT_EQ(order("NAME"), (Records{2, 3, 1}));
    EXPECT_EQ(tool("seek " + table + " LEN 7 6", dir).out, "7\tfound\t4\n6\tnear\t1\n");
}

TEST(DbftoolReindex, RefusesWhatItCannotBuildBeforeWritingAnything) {
    TempDir dir;
    const std::string path = tableWith(dir, "T.DBF", "ID,C,10,0;LEN,N,10,3;", "01\t1\n02\t2\n");
    const std::string table = quoted(path);
    // A table whose index is there, under a name in another letter case.
    const std::string other = tableWith(dir, "E.DBF", "ID,C,10,0;", "01\n");
    ASSERT_EQ(tool("index " + quoted(other) + " IND ID", dir).status, 0);
    std::filesystem::rename(dir.file("E.mdx"), dir.file("e.MDX"));
    const auto index = dbftest::readFile(dir.file("e.MDX"));
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // start of standard error
    };
    const std::string bad = "dbftool reindex: bad tag definition ";
    const Case cases[] = {
        {"--tag X", 2, bad + "\"X\": expected NAME:KEY[:unique][:descending][:for=CONDITION]\n"},
        {"--tag :ID", 2, bad + "\":ID\""},
        {"--tag X::unique", 2, bad + "\"X::unique\""},
        {"--tag X:ID:for=", 2, bad + "\"X:ID:for=\""},
        {"--tag", 2, "dbftool reindex: --tag needs a value\n"},
        {"--tag IND:ID --tag ind:LEN", 2, "dbftool reindex: tag ind is given twice\n"},
        {"--tags-of waterbook --tag IND:ID", 2,
         "dbftool reindex: --tags-of and --tag do not go together\n"},
        {"--tags-of waterbook", 2,
         "dbftool reindex: --tags-of waterbook: no tags known for T.DBF (waterbook's tables: "
         "SVOGVR.DBF, BVUOVR.DBF)\n"},
        {"--tags-of nobody", 2, "dbftool reindex: --tags-of: no program \"nobody\""},
        {"--tag ABCDEFGHIJK:ID", 3, "Index tag name ABCDEFGHIJK is longer than 10 characters\n"},
        {"--tag 'X:ID+LEN'", 3, "Index expression ID+LEN is not supported"},
        {"--tag 'X:ID:for=LEN > 1'", 3, "Index FOR expression LEN > 1 is not supported"},
        {"--tag IND:ID --tag X:NOPE", 3, "Index expression NOPE is not supported"},
    };
    for (const Case& c : cases) {
        const auto result = tool("reindex " + table + " " + c.arguments, dir);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.arguments;
    }
    const auto exists = tool("reindex " + quoted(other) + " --tag IND:ID", dir);
    EXPECT_EQ(exists.status, 2);
    EXPECT_EQ(exists.err.rfind("dbftool reindex: the index exists (", 0), 0u) << exists.err;
    EXPECT_NE(exists.err.find("its tags are rebuilt as they are"), std::string::npos);
    EXPECT_EQ(dbftest::readFile(dir.file("e.MDX")), index);

    // Without tags the table keeps going without an index, and the tool says so.
    const auto plain = tool("reindex " + table, dir);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "dbftool reindex: " + path + " has no production index (" +
                             dir.file("T.mdx") +
                             "): nothing rebuilt; build one with --tags-of PROGRAM or --tag "
                             "NAME:KEY\n");
    EXPECT_EQ(filesIn(dir),
              (std::set<std::string>{"T.DBF", "E.DBF", "e.MDX", "rows.txt", "run.out", "run.err"}))
        << "nothing written for T";
}
