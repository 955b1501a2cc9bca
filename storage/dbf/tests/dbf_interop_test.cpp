// Independent dBase software reads our tables and writes tables we read: Free Pascal's
// TDbf (a peer program compiled here) and Python's dbfread.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/text/code_page.h"

namespace storage {
namespace {

using dbftest::quoted;
using dbftest::TempDir;

// The Pascal source of the peer, found under the source tree the build names in WD_SOURCE_DIR.
const std::string kPeerSource =
    std::string(WD_SOURCE_DIR) + "/storage/dbf/tests/peers/tdbf_peer.pas";
// Compiles the TDbf peer once per test process, into a folder of its own (tests run in
// parallel processes); empty when fpc is missing.
std::string tdbfPeer() {
    // Static, so the compiled program stays in place for the whole test process. The folder is the
    // process's own, so parallel test processes never overwrite each other's binary.
    static TempDir folder;
    // The lambda runs only on the first call. Every later call returns the same string, so a
    // failed compile is not retried and every test reports the same failure.
    static const std::string program = [] {
        if (std::system("command -v fpc >/dev/null 2>&1") != 0) {
            return std::string();
        }
        const std::string command =
            "fpc -O1 -FE" + quoted(folder.path()) + " " + quoted(kPeerSource) + " 2>&1";
        const auto result = dbftest::run(command, folder);
        if (result.status != 0) {
            // A failure text that does not begin with '/', so REQUIRE_TDBF's check fails the test
            // and prints fpc's output instead of skipping.
            return "<fpc failed: " + result.out + ">";
        }
        // The folder that -FE named for fpc's output, holding the program under the source's base
        // name.
        return folder.file("tdbf_peer");
    }();
    return program;
}

// tdbfPeer's answer has three outcomes: empty skips the test, a path beginning with '/' runs it,
// and anything else (the compile error text) fails it with that text. The macro also declares
// `peer` for the rest of the test.
#define REQUIRE_TDBF()                                                    \
    const std::string peer = tdbfPeer();                                  \
    if (peer.empty()) {                                                   \
        GTEST_SKIP() << "fpc (Debian fpc, fp-units-db) is not installed"; \
    }                                                                     \
    ASSERT_EQ(peer.front(), '/') << peer

// Our table: ID C(23), LEN N(9,3), CNT N(5,0), three records, the second deleted; the
// third holds Cyrillic text in the DOS code page.
std::string writeOurTable(const TempDir& dir) {
    const std::string path = dir.file("OURS.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 23, 0}, {"LEN", 'N', 9, 3}, {"CNT", 'N', 5, 0}});
    // Opened not shared, with the writable flag set.
    DbfHandler table(path, false, true);
    table.open();
    const struct {
        const char* id;
        double len;
        int cnt;
    } rows[] = {{"abc", 1.5, 7}, {"gone", 2, 2}, {"Река", -0.25, -3}};
    for (const auto& row : rows) {
        table.blankRecord();
        // Converted from UTF-8 to Windows-1251 and then to DOS page 866, the page both peers read
        // with; ASCII IDs come through unchanged.
        table.setText(1, text::cp1251ToCp866(text::utf8ToCp1251(row.id)));
        table.setNumber(2, row.len);
        table.setNumber(3, row.cnt);
        table.append();
    }
    // Record 2 is deleted only after all three are appended, so it keeps its number and the third
    // record stays number 3.
    table.go(2);
    table.markDeleted();
    return path;
}

// The same conversion writeOurTable applies, used to build the expected output of the peer.
std::string dos(const char* utf8) {
    return text::cp1251ToCp866(text::utf8ToCp1251(utf8));
}

TEST(DbfInteropTDbf, ReadsOurTable) {
    REQUIRE_TDBF();
    TempDir dir;
    const std::string path = writeOurTable(dir);
    // The peer prints one tab-separated line per live record: number, ID, LEN and CNT.
    const auto result = dbftest::run(quoted(peer) + " read " + quoted(path), dir);
    ASSERT_EQ(result.status, 0) << result.err;
    // Record 2 is missing because it is deleted, and numbers come without padding: LEN 1.500
    // prints as 1.5.
    EXPECT_EQ(result.out, "1\tabc\t1.5\t7\n3\t" + dos("Река") + "\t-0.25\t-3\n");
}

// TDbf's table levels: 3 (dBase III), 4 (dBase IV: language byte 0x58), 25 (FoxPro).
TEST(DbfInteropTDbf, WritesTablesWeRead) {
    REQUIRE_TDBF();
    for (const char* level : {"3", "4", "25"}) {
        TempDir dir;
        const std::string path = dir.file("peer.dbf");
        const auto written =
            dbftest::run(quoted(peer) + " write " + quoted(path) + " " + level, dir);
        ASSERT_EQ(written.status, 0) << level << written.err;
        // Opened shared and read-only.
        DbfHandler table(path, true, false);
        table.open();
        // The count includes the deleted record: it is three, though the scan below meets only two
        // records.
        ASSERT_EQ(table.recordCount(), 3u) << level;
        std::string seen;
        for (table.go(kDbfGoTop); !table.eof(); table.go(kDbfGoNext)) {
            seen += std::to_string(table.recordNumber()) + " " + table.text(1) + " " +
                    std::to_string(table.number(2)) + " " + std::to_string(table.number(3)) + ";";
        }
        // std::to_string prints six decimals, so 12.5 appears as 12.500000.
        EXPECT_EQ(seen, "1 first 12.500000 -3.000000;3 third -0.250000 42.000000;") << level;
        // Going to record 2 by number reaches the deleted record that the scan passed over.
        table.go(2);
        EXPECT_TRUE(table.isDeleted()) << level;
    }
}

TEST(DbfInteropTDbf, AppendsInTurnWithUs) {
    REQUIRE_TDBF();
    TempDir dir;
    const std::string path = writeOurTable(dir);
    // The peer appends one record with ID "fromTDbf" after our three.
    ASSERT_EQ(dbftest::run(quoted(peer) + " append " + quoted(path) + " fromTDbf", dir).status, 0);
    {
        // Scoped so that this handler is closed before the peer reads the table again.
        DbfHandler table(path, true, true);
        table.open();
        // A count of 4 shows that the peer updated the record count in the header.
        ASSERT_EQ(table.recordCount(), 4u);
        table.go(4);
        EXPECT_EQ(table.text(1), "fromTDbf");
        table.blankRecord();
        table.setText(1, "fromUs");
        table.setNumber(2, 9.125);
        table.append();
    }
    const auto result = dbftest::run(quoted(peer) + " read " + quoted(path), dir);
    ASSERT_EQ(result.status, 0) << result.err;
    // A substring search, because the LEN and CNT of the peer's own row are not fixed here.
    EXPECT_NE(result.out.find("\n4\tfromTDbf\t"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n5\tfromUs\t9.125\t0\n"), std::string::npos) << result.out;
}

TEST(DbfInteropDbfread, ReadsOurTable) {
    // The test is skipped when the system python3 cannot import dbfread.
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "dbfread (Debian python3-dbfread) is not installed";
    }
    TempDir dir;
    const std::string path = writeOurTable(dir);
    // The script decodes text as cp866. It prints the counts of live and deleted records, then the
    // repr of each live record's values.
    const std::string script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp866')\n"
        "print(len(t.records), len(t.deleted))\n"
        "for r in t: print('|'.join(repr(v) for v in r.values()))\n";
    dbftest::writeText(dir.file("read.py"), script);
    const auto result =
        dbftest::run("/usr/bin/python3 " + quoted(dir.file("read.py")) + " " + quoted(path), dir);
    ASSERT_EQ(result.status, 0) << result.err;
    // "2 1" means two live records and one deleted. LEN comes back as a Python float (1.5) and CNT
    // as an int (7).
    EXPECT_EQ(result.out, "2 1\n'abc'|1.5|7\n'Река'|-0.25|-3\n");
}

}  // namespace
}  // namespace storage
