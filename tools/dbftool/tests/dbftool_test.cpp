// dbftool as scripts use it: its output formats, code pages, exit statuses and messages.

#include <gtest/gtest.h>

#include <string>

#include "storage/dbf/dbf_header.h"
#include "storage/dbf/tests/test_support.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;

const std::string kTool = std::string(WD_BINARY_DIR) + "/tools/dbftool/dbftool";

dbftest::RunResult tool(const std::string& arguments, const TempDir& dir) {
    return dbftest::run(kTool + " " + arguments, dir);
}

TEST(Dbftool, CreateAppendDumpAndInfo) {
    TempDir dir;
    const std::string table = quoted(dir.file("T.DBF"));
    ASSERT_EQ(tool("create " + table + " 'ID,C,23,0;KVO,C,50,0;LEN,N,10,3;' --mark", dir).status,
              0);
    const auto bytes = dbftest::readFile(dir.file("T.DBF"));
    ASSERT_EQ(bytes.size(), 130u);
    EXPECT_EQ(bytes[29], 0x26);

    dbftest::writeText(dir.file("rows.txt"), "01\tРека Волга\t12.5\r\n02\n03\tОзеро\t-1\n");
    ASSERT_EQ(tool("append " + table + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    const auto stored = dbftest::readFile(dir.file("T.DBF"));
    EXPECT_EQ(std::string(stored.begin() + 129 + 24, stored.begin() + 129 + 28), "\x90\xA5\xAA\xA0")
        << "text is stored in code page 866";
    EXPECT_EQ(std::string(stored.begin() + 129 + 74, stored.begin() + 129 + 84), "    12.500");

    ASSERT_EQ(tool("delete " + table + " 2", dir).status, 0);
    EXPECT_EQ(tool("dump " + table, dir).out, "1\t01\tРека Волга\t12.500\n3\t03\tОзеро\t-1.000\n");
    EXPECT_EQ(tool("dump " + table + " --deleted", dir).out,
              "1\t\t01\tРека Волга\t12.500\n2\t*\t02\t\t0.000\n3\t\t03\tОзеро\t-1.000\n");
    ASSERT_EQ(tool("recall " + table + " 2", dir).status, 0);
    EXPECT_NE(tool("dump " + table, dir).out.find("\n2\t02\t\t0.000\n"), std::string::npos);

    EXPECT_EQ(tool("info " + table, dir).out,
              "version: 0x03\nrecords: 3\nheader length: 129\nrecord length: 84\n"
              "code page byte: 0x26\nflags: 0x00\nfields: 3\n"
              "ID\tC\t23\t0\nKVO\tC\t50\t0\nLEN\tN\t10\t3\n");
}

TEST(Dbftool, GlobalOptionsStandBeforeOrAfterTheCommand) {
    TempDir dir;
    const std::string table = quoted(dir.file("G.DBF"));
    ASSERT_EQ(tool("--no-locks-ok --lock-wait 2.5 create " + table + " 'N,N,4,0;'", dir).status, 0);
    const auto appended = dbftest::run(
        "printf '7\\n' | " + kTool + " append " + table + " --lock-wait=0 --no-locks-ok", dir);
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(tool("dump --lock-wait 90 " + table + " --no-locks-ok", dir).out, "1\t7\n");
}

TEST(Dbftool, TablesWithAnotherCodePageByteHold1251) {
    TempDir dir;
    const std::string path = dir.file("W.DBF");
    ASSERT_EQ(tool("create " + quoted(path) + " 'NAME,C,10,0;'", dir).status, 0);
    auto bytes = dbftest::readFile(path);
    bytes[29] = 0xC9;  // a Windows Cyrillic language driver
    dbftest::writeFile(path, bytes);
    ASSERT_EQ(dbftest::run("printf 'Река\\n' | " + kTool + " append " + quoted(path), dir).status,
              0);
    const auto stored = dbftest::readFile(path);
    EXPECT_EQ(std::string(stored.begin() + 66, stored.begin() + 70), "\xD0\xE5\xEA\xE0");
    EXPECT_EQ(tool("dump " + quoted(path), dir).out, "1\tРека\n");
}

TEST(Dbftool, ExitStatusesAndMessages) {
    TempDir dir;
    const std::string path = dir.file("E.DBF");
    ASSERT_EQ(tool("create " + quoted(path) + " 'N,N,4,0;'", dir).status, 0);
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // start of standard error
    };
    const Case cases[] = {
        {"", 2, "usage:"},
        {"frobnicate x", 2, "dbftool: unknown command frobnicate"},
        {"info", 2, "dbftool info: expects TABLE"},
        {"delete " + quoted(path) + " x", 2, "dbftool delete: not a record number: x"},
        {"create " + quoted(dir.file("B.DBF")) + " 'ID,C'", 2,
         "dbftool create: Invalid field list ID,C\n"},
        {"info " + quoted(dir.file("none.dbf")), 3,
         "File " + dir.file("none.dbf") + " could not be found\n"},
        {"delete " + quoted(path) + " 1", 3, "Record number 1 is not in table " + path + "\n"},
        {"--no-locks-ok", 2, "usage:"},
        {"info " + quoted(path) + " --lock-wait", 2,
         "dbftool: --lock-wait needs a number of seconds\n"},
        {"--lock-wait 1,5 info " + quoted(path), 2,
         "dbftool: --lock-wait needs a number of seconds, not \"1,5\"\n"},
        {"info " + quoted(path) + " --lock-wait=-1", 2,
         "dbftool: --lock-wait needs a number of seconds, not \"-1\"\n"},
    };
    for (const Case& c : cases) {
        const auto result = tool(c.arguments, dir);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.arguments;
    }
    const auto tooBig =
        dbftest::run("printf '12345\\n' | " + kTool + " append " + quoted(path), dir);
    EXPECT_EQ(tooBig.status, 3);
    EXPECT_EQ(tooBig.err, "numeric value too big in field N - 12345\n");
    const auto notNumber =
        dbftest::run("printf '1,5\\n' | " + kTool + " append " + quoted(path), dir);
    EXPECT_EQ(notNumber.status, 3);
    EXPECT_EQ(notNumber.err, "Invalid Number value for field " + path + "->N\n");
}

}  // namespace
