// dbftool as scripts use it: its output formats, code pages, exit statuses and messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/dbf/dbf_header.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/le_bytes.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;

// The built dbftool binary, found under the build tree the build passes in as WD_BINARY_DIR.
const std::string kTool = std::string(WD_BINARY_DIR) + "/tools/dbftool/dbftool";

// Runs dbftool through the shell in `dir`, so paths in `arguments` must already be quoted; the
// result carries exit status, standard output and standard error.
dbftest::RunResult tool(const std::string& arguments, const TempDir& dir) {
    return dbftest::run(kTool + " " + arguments, dir);
}

// Field layout here is ID C(23), KVO C(50), LEN N(10,3), so the header is 32 + 3·32 + 1 = 129
// bytes and each record 1 + 23 + 50 + 10 = 84 bytes.
TEST(Dbftool, CreateAppendDumpAndInfo) {
    TempDir dir;
    const std::string table = quoted(dir.file("T.DBF"));
    ASSERT_EQ(tool("create " + table + " 'ID,C,23,0;KVO,C,50,0;LEN,N,10,3;' --mark", dir).status,
              0);
    // An empty table is one byte longer than its 129-byte header; byte 29 holds the code page byte
    // that --mark sets.
    const auto bytes = dbftest::readFile(dir.file("T.DBF"));
    ASSERT_EQ(bytes.size(), 130u);
    EXPECT_EQ(bytes[29], 0x26);

    // Three kinds of row: one ending in CRLF, one with only its first field, and one with a
    // negative number.
    dbftest::writeText(dir.file("rows.txt"), "01\tРека Волга\t12.5\r\n02\n03\tОзеро\t-1\n");
    ASSERT_EQ(tool("append " + table + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    const auto stored = dbftest::readFile(dir.file("T.DBF"));
    // Record 1 starts right after the header; its deletion flag and 23 bytes of ID come first, so
    // KVO begins at offset 24.
    EXPECT_EQ(std::string(stored.begin() + 129 + 24, stored.begin() + 129 + 28), "\x90\xA5\xAA\xA0")
        << "text is stored in code page 866";
    // LEN sits at 1 + 23 + 50 = 74 in the record: ten bytes, right-aligned, three decimals.
    EXPECT_EQ(std::string(stored.begin() + 129 + 74, stored.begin() + 129 + 84), "    12.500");

    ASSERT_EQ(tool("delete " + table + " 2", dir).status, 0);
    // Plain dump omits deleted record 2; with --deleted a second column shows '*' for deleted
    // rows. Missing fields come back as empty text and 0.000.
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

// Global options may precede or follow the command, written either as "--lock-wait 2.5" or as
// "--lock-wait=0".
TEST(Dbftool, GlobalOptionsStandBeforeOrAfterTheCommand) {
    TempDir dir;
    const std::string table = quoted(dir.file("G.DBF"));
    ASSERT_EQ(tool("--no-locks-ok --lock-wait 2.5 create " + table + " 'N,N,4,0;'", dir).status, 0);
    // With no rows file given, append reads its rows from standard input.
    const auto appended = dbftest::run(
        "printf '7\\n' | " + kTool + " append " + table + " --lock-wait=0 --no-locks-ok", dir);
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(tool("dump --lock-wait 90 " + table + " --no-locks-ok", dir).out, "1\t7\n");
}

// A single field NAME C(10) gives a 65-byte header, so the first record's text starts at 65 + 1 =
// 66.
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

// Status 2 marks a wrong command line; status 3 marks a table or value the engine refused.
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
        // Only the start of standard error is compared, since the rest of the usage text may vary.
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.arguments;
    }
    // 12345 needs five digits, one more than N(4,0) holds.
    const auto tooBig =
        dbftest::run("printf '12345\\n' | " + kTool + " append " + quoted(path), dir);
    EXPECT_EQ(tooBig.status, 3);
    EXPECT_EQ(tooBig.err, "numeric value too big in field N - 12345\n");
    // A comma is not taken as a decimal point, so the value is refused rather than read as 1.5.
    const auto notNumber =
        dbftest::run("printf '1,5\\n' | " + kTool + " append " + quoted(path), dir);
    EXPECT_EQ(notNumber.status, 3);
    EXPECT_EQ(notNumber.err, "Invalid Number value for field " + path + "->N\n");
}

// Damaged copies of a table of 20 rows (ID C(6), N N(4,0)): check names what is wrong;
// a head that does not add up keeps every command out, so that nothing reads misplaced
// records or writes into them; a count that disagrees with the file or a cut record is
// read as the file holds it, with a warning; pack refuses unknown deletion flags.
TEST(Dbftool, DamagedCopiesAreReportedByCheckAndNeverPacked) {
    TempDir dir;
    const std::string path = dir.file("D.DBF");
    ASSERT_EQ(tool("create " + quoted(path) + " 'ID,C,6,0;N,N,4,0;'", dir).status, 0);
    std::string rows;
    for (int i = 1; i <= 20; ++i) {
        rows += "id" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    }
    dbftest::writeText(dir.file("rows.txt"), rows);
    ASSERT_EQ(tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 0);
    const auto good = dbftest::readFile(path);
    const std::uint16_t head = storage::getU16(&good[8]);     // 97
    const std::uint16_t length = storage::getU16(&good[10]);  // 11
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string check;  // a part of check's output
        int readStatus;     // of dump
        std::size_t rowsRead;
        int packStatus;
    };
    const std::string refused = "Table Header for " + path + " is invalid\n";
    // readStatus and packStatus are dump's and pack's exit statuses on the damaged copy; rowsRead
    // is the number of lines dump prints.
    const Case cases[] = {
        {"header_length_plus_1", [&](Bytes& b) { storage::putU16(&b[8], head + 1); },
         refused + "header length 98 does not match the 2 field descriptors, which need 97", 3, 0,
         3},
        {"header_length_plus_32", [&](Bytes& b) { storage::putU16(&b[8], head + 32); },
         refused + "header length 129 does not match", 3, 0, 3},
        {"header_length_ffff", [&](Bytes& b) { storage::putU16(&b[8], 0xFFFF); },
         "Error on Read of file " + path + "\nheader length 65535 runs past the end", 3, 0, 3},
        {"unknown_type", [&](Bytes& b) { b[64 + 11] = 'Q'; },
         refused + "field N (field 2) has the type letter 0x51 'Q'", 3, 0, 3},
        {"count_too_large", [&](Bytes& b) { storage::putU32(&b[4], 25); },
         "the header says 25 records, the file holds 20", 0, 20, 0},
        {"count_too_small", [&](Bytes& b) { storage::putU32(&b[4], 3); },
         "the header says 3 records, the file holds 20", 0, 20, 0},
        {"cut_mid_record", [&](Bytes& b) { b.resize(b.size() - 5); },
         "the header says 20 records, the file holds 19 (records are read as the file holds "
         "them)\nthe file ends with 7 of the 11 bytes of record 20, cut short",
         0, 19, 0},
        {"unknown_flag", [&](Bytes& b) { b[head + 3u * length] = 'A'; },
         "record 4 is marked neither live nor deleted (deletion flag 0x41 'A')", 0, 19, 3},
    };
    // Every case damages a fresh copy of the good bytes, so no damage carries into the next case.
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        dbftest::writeFile(path, bytes);
        const auto check = tool("check " + quoted(path), dir);
        EXPECT_EQ(check.status, 1) << c.name << "\n" << check.err;
        EXPECT_NE(check.out.find(c.check), std::string::npos) << c.name << "\n" << check.out;
        const auto dump = tool("dump " + quoted(path), dir);
        EXPECT_EQ(dump.status, c.readStatus) << c.name << "\n" << dump.err;
        // An empty output counts as no rows; otherwise rows are counted by their newlines.
        EXPECT_EQ(dump.out.empty() ? 0 : std::count(dump.out.begin(), dump.out.end(), '\n'),
                  static_cast<long>(c.rowsRead))
            << c.name;
        // A warning is expected only where dump read all 20 rows although the header count
        // disagrees.
        if (c.readStatus == 0 && c.rowsRead == 20) {
            EXPECT_NE(dump.err.find("warning"), std::string::npos) << c.name;
        }
        EXPECT_EQ(tool("pack " + quoted(path), dir).status, c.packStatus) << c.name;
        // When pack refuses, the file must be left byte for byte as it was.
        if (c.packStatus != 0) {
            EXPECT_EQ(dbftest::readFile(path), bytes) << c.name << ": the file is as it was";
        }
        // A head that does not add up must also keep append and zap out without touching the file.
        if (c.readStatus != 0) {
            EXPECT_EQ(
                tool("append " + quoted(path) + " " + quoted(dir.file("rows.txt")), dir).status, 3)
                << c.name;
            EXPECT_EQ(tool("zap " + quoted(path), dir).status, 3) << c.name;
            EXPECT_EQ(dbftest::readFile(path), bytes) << c.name << ": the file is as it was";
        }
    }
    // The undamaged copy passes check, whose only remark is that no production index exists.
    dbftest::writeFile(path, good);
    const auto check = tool("check " + quoted(path), dir);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "no production index\n");
}

}  // namespace
