// The table engine on real files: counts, navigation and visibility, field values,
// appends seen by another open of the table, pack, zap and the open modes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "storage/dbf/dbf_disk_file.h"
#include "storage/dbf/dbf_file_registry.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_memory_file.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/dbf_work_files.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"
#include "storage/platform/os_file.h"
#include "storage/platform/tests/tmpfs_folder.h"

namespace storage {
namespace {

using dbftest::errorOf;
using dbftest::TempDir;

// A table of ID C(5), N N(6,2) with records "r1".."rN"; `deleted` lists numbers to mark.
std::string makeTable(const TempDir& dir, int records, const std::vector<int>& deleted = {},
                      const std::string& name = "T.DBF") {
    const std::string path = dir.file(name);
    DbfTableBuilder::create(path, {{"ID", 'C', 5, 0}, {"N", 'N', 6, 2}});
    // Opened exclusive and writable, so nothing else can open the file while the records are
    // built.
    DbfHandler table(path, false, true);
    table.open();
    // Each pass fills the record buffer with blanks, sets ID and N, then writes it as a new
    // record, so record number i holds "ri" and the number i.
    for (int i = 1; i <= records; ++i) {
        table.blankRecord();
        table.setText(1, "r" + std::to_string(i));
        table.setNumber(2, i);
        table.append();
    }
    // Deletions are marked only after every append, so each number in `deleted` is a record number
    // in append order (2 means "r2").
    for (int n : deleted) {
        table.go(n);
        table.markDeleted();
    }
    // Closing before returning lets each test open the file again in whatever mode it needs.
    table.close();
    return path;
}

// Walks from the top with kDbfGoNext until eof and collects field 1. The result holds only the
// records that navigation shows, so deleted or filtered records are missing from it unless the
// table is set to show them.
std::vector<std::string> visibleIds(DbfHandler& table) {
    std::vector<std::string> ids;
    for (table.go(kDbfGoTop); !table.eof(); table.go(kDbfGoNext)) {
        ids.push_back(table.text(1));
    }
    return ids;
}

// The table has a header count (u32 at offset 4) of 5 and six stray bytes after the end mark, but
// the open still reports 7. After the header there are 7 × 12 + 1 + 6 = 91 bytes, which hold seven
// whole 12-byte records, so neither the header count nor the partial tail changes the result.
TEST(DbfTableOpen, RecordCountComesFromTheFileSizeNotTheHeader) {
    TempDir dir;
    const std::string path = makeTable(dir, 7);
    auto bytes = dbftest::readFile(path);
    putU32(&bytes[4], 5);
    bytes.insert(bytes.end(), 6, 'x');  // after the end mark: half a record
    dbftest::writeFile(path, bytes);
    DbfTable table(path, true, false);
    table.open();
    EXPECT_EQ(table.recordCount(), 7u);
}

// Each case opens a DbfTable, checks the exact message, and checks that the table stays closed.
TEST(DbfTableOpen, MissingDamagedAndEncipheredFilesAreRefused) {
    TempDir dir;
    const std::string path = makeTable(dir, 1);
    auto bytes = dbftest::readFile(path);
    // The copy is cut to 31 bytes, too short to read a head from.
    dbftest::writeFile(dir.file("short.dbf"), {bytes.begin(), bytes.begin() + 31});
    // Setting byte 15 to a nonzero value makes the open treat the file as enciphered, so an open
    // with no key is refused.
    bytes[15] = 1;
    dbftest::writeFile(dir.file("cipher.dbf"), bytes);
    struct Case {
        std::string file;
        std::string key;
        std::string message;
    };
    const Case cases[] = {
        {"none.dbf", "", "File " + dir.file("none.dbf") + " could not be found"},
        {"short.dbf", "", "Error on Read of file " + dir.file("short.dbf")},
        {"cipher.dbf", "", "No Password for encrypted file " + dir.file("cipher.dbf")},
        {"T.DBF", "key", "A Password is included for unencrypted file " + path},
    };
    for (const Case& c : cases) {
        DbfTable table(dir.file(c.file), true, false);
        // A thrown open must leave the object closed. Otherwise a later isOpen() or use would run
        // on a half-opened table.
        EXPECT_EQ(errorOf([&] { table.open(c.key); }), c.message) << c.file;
        EXPECT_FALSE(table.isOpen()) << c.file;
    }
    // None of the four refused opens may leave a file in the registry.
    EXPECT_EQ(DbfFileRegistry::openCount(), 0u);
}

// Damaged copies of a table of 20 records: a head that does not add up is refused at open,
// so that nothing reads misplaced records or writes (append, pack, zap, reindex) into them.
TEST(DbfTableOpen, HeadsThatDoNotAddUpAreRefusedBeforeAnyRecordIsRead) {
    TempDir dir;
    const std::string path = makeTable(dir, 20);
    const auto good = dbftest::readFile(path);
    // The header length is the u16 at offset 8. Every case below is derived from the real value.
    const std::uint16_t length = getU16(&good[8]);
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint16_t value;  // written at offset, 16 bits
        const char* message;
        const char* detail;  // a part of it
    };
    // A length 1 or 32 too long makes the records start inside record data. A length of 0xFFFF
    // lies beyond the file. A length 1 too short lands where the 0x0D terminator is expected. A
    // record length of 13 disagrees with the field widths 1 + 5 + 6 = 12. Offset 64 + 11 is the
    // type byte of the second 32-byte field descriptor.
    const Case cases[] = {
        {"header_length_plus_1", 8, static_cast<std::uint16_t>(length + 1),
         "Table Header for %s is invalid", "is record data, not padding"},
        {"header_length_plus_32", 8, static_cast<std::uint16_t>(length + 32),
         "Table Header for %s is invalid", "is record data, not padding"},
        {"header_length_ffff", 8, 0xFFFF, "Error on Read of file %s",
         "header length 65535 runs past the end of the file"},
        {"header_length_minus_1", 8, static_cast<std::uint16_t>(length - 1),
         "Table Header for %s is invalid", "expected the terminator 0x0D"},
        {"record_length_plus_1", 10, static_cast<std::uint16_t>(getU16(&good[10]) + 1),
         "Table Header for %s is invalid", "whose widths need 12"},
        {"unknown_type", 64 + 11, 'Q', "Table Header for %s is invalid",
         "field N (field 2) has the type letter 0x51 'Q'"},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        putU16(&bytes[c.offset], c.value);
        // Only the type-letter case writes into a field descriptor. The byte after the letter is
        // kept zero.
        if (c.offset == 64 + 11) {
            bytes[c.offset + 1] = 0;  // the type letter is one byte
        }
        dbftest::writeFile(path, bytes);
        // Both read-only and read-write opens must refuse. A writable open would otherwise go on
        // to append or pack into the misplaced records.
        for (const bool readWrite : {false, true}) {
            DbfHandler table(path, true, readWrite);
            try {
                table.open();
                ADD_FAILURE() << c.name << ": opened";
            } catch (const DbfError& error) {
                // The message names only the file; the detail in the context says which part of
                // the head is wrong.
                EXPECT_EQ(std::string(error.what()), formatMessage(c.message, {path})) << c.name;
                EXPECT_NE(error.context().detail.find(c.detail), std::string::npos)
                    << c.name << ": " << error.context().detail;
            }
            EXPECT_FALSE(table.isOpen()) << c.name;
        }
        // Two refused opens write nothing: the damaged copy is still there byte for byte.
        EXPECT_EQ(dbftest::readFile(path), bytes) << c.name << ": the file is left as it was";
    }
    EXPECT_EQ(DbfFileRegistry::openCount(), 0u);
}

TEST(DbfTableOpen, NulPaddingAfterTheTerminatorIsReadAndWrittenAsItIs) {
    TempDir dir;
    const std::string path = makeTable(dir, 3);
    auto bytes = dbftest::readFile(path);
    const std::uint16_t length = getU16(&bytes[8]);
    // Seven NUL bytes go between the terminator and the first record, and the header length grows
    // to match. With a 97-byte head the records now start at 104.
    bytes.insert(bytes.begin() + length, 7, 0);
    putU16(&bytes[8], static_cast<std::uint16_t>(length + 7));
    dbftest::writeFile(path, bytes);
    DbfHandler table(path, false, true);
    table.open();
    table.blankRecord();
    table.setText(1, "r4");
    table.append();
    table.go(2);
    table.markDeleted();
    // Pack rewrites the file. The head it writes must still carry the padding, as the header
    // length check below shows.
    table.pack();
    EXPECT_EQ(visibleIds(table), (std::vector<std::string>{"r1", "r3", "r4"}));
    EXPECT_EQ(table.headerLength(), length + 7u);
}

TEST(DbfTableFields, ValuesAreStoredInTheirFileFormat) {
    TempDir dir;
    const std::string path = dir.file("F.DBF");
    DbfTableBuilder::create(path, {{"C", 'C', 6, 0},
                                   {"N", 'N', 10, 3},
                                   {"I", 'N', 4, 0},
                                   {"L", 'L', 1, 0},
                                   {"D", 'D', 8, 0}});
    DbfHandler table(path, true, true);  // shared: the file is read below while it is open
    table.open();
    table.blankRecord();
    // The blank record is 1 flag + 6 blanks for C (7 blanks), "     0.000" for N(10,3), "   0" for
    // I N(4,0), and then 1 + 8 blanks for L and D (9 blanks).
    EXPECT_EQ(std::string(table.recordBuffer(), table.recordLength()),
              std::string(7, ' ') + "     0.000   0" + std::string(9, ' '));
    // "abcdefgh" is cut to the 6-character width. The numbers are right-aligned with their
    // decimals ("    12.500", "  -1"). The logical is stored as 'T' and the date as YYYYMMDD.
    table.setText(1, "abcdefgh");
    table.setNumber(2, 12.5);
    table.setNumber(3, -1);
    table.setLogical(4, true);
    table.setDate(5, DbfDate{2007, 1, 31});
    table.append();
    const auto bytes = dbftest::readFile(path);
    const std::string record(bytes.begin() + table.headerLength(), bytes.end());
    // The file ends with the single record followed by the 0x1A end mark.
    EXPECT_EQ(record, " abcdef    12.500  -1T20070131\x1A");
    EXPECT_EQ(getU32(&bytes[4]), 1u) << "the header count is rewritten";

    // 123456 needs six characters, but the field is only 4 wide, so the value is refused rather
    // than cut.
    EXPECT_EQ(errorOf([&] { table.setNumber(3, 123456); }),
              "numeric value too big in field I - 123456");
    EXPECT_EQ(errorOf([&] { table.setNumber(1, 1); }),
              "Field " + path + "->C is the incorrect type");
    // A comma is not taken as a decimal point, so "1,5" is refused for a numeric field.
    EXPECT_EQ(errorOf([&] { table.setText(2, "1,5"); }),
              "Invalid Number value for field " + path + "->N");
    EXPECT_EQ(errorOf([&] { table.setLogical(1, true); }),
              "Invalid Logical value for field " + path + "->C");
    EXPECT_EQ(errorOf([&] { table.requireField("NOPE"); }),
              "There is no field name " + path + "->NOPE");

    // These raw bytes bypass the setters and go straight into the record buffer, so this checks
    // how number() parses what another program may have stored.
    struct Read {
        const char* raw;  // written straight into the N(10,3) and L fields
        double number;
        bool logical;
        const char* error;
    };
    // An all-blank numeric field reads as 0. A malformed one throws, and the error quotes the raw
    // field text in parentheses.
    const Read reads[] = {
        {"      12.5", 12.5, false, nullptr},
        {"          ", 0, false, nullptr},
        {"       1,5", 0, false, "Invalid numeric value in field "},
    };
    for (const Read& r : reads) {
        std::memcpy(table.recordBuffer() + table.field(2).offset, r.raw, 10);
        if (r.error) {
            EXPECT_EQ(errorOf([&] { table.number(2); }),
                      std::string(r.error) + path + "->N (       1,5)");
        } else {
            EXPECT_DOUBLE_EQ(table.number(2), r.number) << r.raw;
        }
    }
    // Lowercase 'y', 'J' and 'T' read as true; 'N' and a blank read as false.
    for (const auto& [byte, expected] : std::vector<std::pair<char, bool>>{
             {'y', true}, {'J', true}, {'T', true}, {'N', false}, {' ', false}}) {
        table.recordBuffer()[table.field(4).offset] = byte;
        EXPECT_EQ(table.logical(4), expected) << byte;
    }
    EXPECT_EQ(table.text(1), "abcdef");
    // The field lookup ignores case, and field numbers start at 1.
    EXPECT_EQ(table.fieldNumber("n"), 2u);
}

TEST(DbfTableFields, TextLosesTrailingBlanksAndNuls) {
    TempDir dir;
    const std::string path = dir.file("W.DBF");
    // C(21) sits at buffer offset 1, just after the deletion flag, and N(12,2) at 1 + 21 = 22.
    DbfTableBuilder::create(path, {{"C", 'C', 21, 0}, {"N", 'N', 12, 2}});
    DbfHandler table(path, false, true);
    table.open();
    table.blankRecord();
    // Trailing blanks and NULs are removed, in any mix. Leading and inner blanks of a character
    // field are kept, as in "        z".
    const std::pair<std::string, std::string> cases[] = {
        {std::string(21, ' '), ""},
        {"a" + std::string(20, ' '), "a"},
        {"a b" + std::string(18, ' '), "a b"},
        {std::string(20, 'x') + " ", std::string(20, 'x')},
        {std::string(21, 'y'), std::string(21, 'y')},
        {std::string(8, ' ') + "z" + std::string(12, ' '), std::string(8, ' ') + "z"},
        {std::string("abc\0\0\0", 6) + std::string(15, ' '), "abc"},
        {std::string("  q") + std::string(18, '\0'), "  q"},
    };
    for (const auto& [raw, expected] : cases) {
        std::memcpy(table.recordBuffer() + 1, raw.data(), 21);
        EXPECT_EQ(table.text(1), expected) << '"' << raw << '"';
    }
    std::memcpy(table.recordBuffer() + 22, "     -12.50 ", 12);
    // Unlike character fields, a numeric field's text also loses its leading blanks: "     -12.50
    // " reads as "-12.50".
    EXPECT_EQ(table.text(2), "-12.50") << "numbers lose leading blanks too";
}

TEST(DbfTableOverMemory, TheSameWorkLeavesTheSameBytesAsOnAFile) {
    TempDir dir;
    const std::string path = makeTable(dir, 5, {2, 4});
    const std::vector<DbfNewField> fields{{"ID", 'C', 5, 0}, {"N", 'N', 6, 2}};
    // The in-memory table starts from the same empty image that create writes to disk. The final
    // true makes it writable; the read-only open below passes false.
    auto image = std::make_unique<DbfMemoryFile>(
        path, DbfTableBuilder::image(fields, DbfDialect::DBaseIII, currentDbfStamp(), path).bytes,
        true);
    // This reference is taken before the image is moved into the handler, so its bytes can still
    // be read after the handler owns it.
    const DbfMemoryFile& memory = *image;
    DbfHandler table(std::move(image));
    table.open();
    for (int i = 1; i <= 5; ++i) {
        table.blankRecord();
        table.setText(1, "r" + std::to_string(i));
        table.setNumber(2, i);
        table.append();
    }
    for (int n : {2, 4}) {
        table.go(n);
        table.markDeleted();
    }
    EXPECT_EQ(visibleIds(table), (std::vector<std::string>{"r1", "r3", "r5"}));
    auto onFile = dbftest::readFile(path);
    auto inMemory = memory.bytes();
    ASSERT_EQ(inMemory.size(), onFile.size());
    // the date and the change stamp of the last header write differ
    std::copy(onFile.begin() + 1, onFile.begin() + 4, inMemory.begin() + 1);
    std::copy(onFile.begin() + 16, onFile.begin() + 20, inMemory.begin() + 16);
    EXPECT_EQ(inMemory, onFile);
    EXPECT_EQ(errorOf([&] {
                  DbfHandler readOnly(std::make_unique<DbfMemoryFile>(path, onFile, false));
                  readOnly.open();
                  readOnly.go(1);
                  readOnly.markDeleted();
              }),
              "Error writing to " + path);
    // Pack is refused on a memory table, and the record count stays 5.
    EXPECT_EQ(errorOf([&] { table.pack(); }), "Pack requires full access to file " + path)
        << "a table in memory has no folder for the new files";
    EXPECT_EQ(table.recordCount(), 5u);
}

TEST(DbfHandlerNavigation, EndsAndOutOfRangeRecords) {
    TempDir dir;
    DbfHandler table(makeTable(dir, 3), true, false);
    table.open();
    // Going past the bottom sets eof but keeps record 3 current. Going before the top sets bof and
    // keeps record 1.
    table.go(kDbfGoBottom);
    table.go(kDbfGoNext);
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.recordNumber(), 3u) << "the last record stays current";
    table.go(kDbfGoTop);
    table.go(kDbfGoPrevious);
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recordNumber(), 1u);
    // Record count + 1 (here 4) is accepted and means eof. Anything higher throws.
    table.go(4);
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(errorOf([&] { table.go(5); }), "Record number 5 is not in table " + table.fileName());
    table.go(2);
    // A skip of 0 stays on the current record, and skips past either end stop at eof or bof rather
    // than throwing.
    table.skip(0);
    EXPECT_EQ(table.text(1), "r2");
    table.skip(5);
    EXPECT_TRUE(table.eof());
    table.skip(-5);
    EXPECT_TRUE(table.bof());
}

TEST(DbfHandlerNavigation, DeletedRecordsAreHiddenUnlessUseDeleted) {
    TempDir dir;
    DbfHandler table(makeTable(dir, 6, {1, 2, 3, 5}), true, false);
    table.open();
    table.selectNaturalOrder();
    // With records 1, 2, 3 and 5 deleted, only r4 and r6 are visible. Going to the previous record
    // from the bottom (6) steps over 5 and lands on 4.
    EXPECT_EQ(visibleIds(table), (std::vector<std::string>{"r4", "r6"}));
    table.go(kDbfGoBottom);
    table.go(kDbfGoPrevious);
    EXPECT_EQ(table.recordNumber(), 4u);
    table.go(2);
    EXPECT_TRUE(table.isDeleted()) << "a record number reads a deleted record too";
    EXPECT_EQ(table.text(1), "r2");
    table.setUseDeleted(true);
    EXPECT_EQ(visibleIds(table).size(), 6u);
    // The filter gets the record number and the raw record. With deleted records shown, the even
    // numbers give r2, r4 and r6.
    table.setRecordFilter([](std::uint32_t n, const char*) { return n % 2 == 0; });
    EXPECT_EQ(visibleIds(table), (std::vector<std::string>{"r2", "r4", "r6"}));
    // While the engine state is BuildingIndex the filter is ignored. Both settings are put back
    // afterwards so the rest of the test sees normal navigation.
    table.setEngineState(DbfEngineState::BuildingIndex);
    EXPECT_EQ(visibleIds(table).size(), 6u) << "no filter while an index is built";
    table.setEngineState(DbfEngineState::Normal);
    table.setRecordFilter(nullptr);

    // When every record is deleted, going to the top lands straight on eof.
    DbfHandler allDeleted(makeTable(dir, 2, {1, 2}, "ALL.DBF"), true, false);
    allDeleted.open();
    allDeleted.go(kDbfGoTop);
    EXPECT_TRUE(allDeleted.eof());
}

TEST(DbfHandlerSharing, AnotherOpensAppendBecomesVisible) {
    TempDir dir;
    const std::string path = makeTable(dir, 100);
    DbfHandler reader(path, true, false);
    reader.open();
    reader.selectNaturalOrder();  // the read-ahead buffer holds the whole table now
    reader.go(kDbfGoBottom);
    {
        DbfHandler writer(path, true, true);
        writer.open();
        writer.blankRecord();
        writer.setText(1, "new");
        writer.append();
        EXPECT_EQ(writer.recordNumber(), 101u);
    }
    // Although the reader's buffer was filled when the table had 100 records, stepping past the
    // bottom still finds record 101 written by the other open.
    reader.go(kDbfGoNext);
    ASSERT_FALSE(reader.eof());
    EXPECT_EQ(reader.recordNumber(), 101u);
    EXPECT_EQ(reader.text(1), "new");
}

TEST(DbfHandlerSharing, GoingToTheLastRecordFindsAnotherOpensAppend) {
    TempDir dir;
    const std::string path = makeTable(dir, 10);
    DbfHandler reader(path, true, false);
    reader.open();
    reader.selectNaturalOrder();
    reader.go(kDbfGoBottom);
    EXPECT_EQ(reader.recordNumber(), 10u);
    DbfHandler writer(path, true, true);
    writer.open();
    writer.blankRecord();
    writer.setText(1, "new");
    writer.append();
    // Going to the bottom again picks up the new record count rather than returning to the old
    // last record.
    reader.go(kDbfGoBottom);
    EXPECT_EQ(reader.recordNumber(), 11u);
    EXPECT_EQ(reader.text(1), "new");
}

TEST(DbfHandlerSharing, AppendWaitsForTheHeaderLockOfAnotherOpen) {
    TempDir dir;
    const std::string path = makeTable(dir, 1);
    DbfTable holder(path, true, true);
    holder.open();
    // The holder and the appender are two opens in the same process, and they still conflict on
    // the header lock.
    ASSERT_TRUE(holder.lockHeader());
    // The lock is released after 300 ms. The check below allows 250 ms, so timer slack does not
    // fail the test.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.unlockTable();
    });
    DbfHandler table(path, true, true);
    table.open();
    table.blankRecord();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(table.append());
    const auto waited = std::chrono::steady_clock::now() - started;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(table.recordCount(), 2u);

    // our own record lock is another range: the append fails at once instead of waiting
    ASSERT_TRUE(table.lockRecord(1));
    EXPECT_EQ(errorOf([&] { table.append(); }), "Can not Lock file " + path);
    table.unlockTable();
}

// The lock bytes of each protocol, seen from another open of the file.
TEST(DbfHandlerSharing, LocksSitAtTheBytesOfTheirProtocol) {
    TempDir dir;
    // Each case gives the lock byte of record 5, the header byte, and the range a file lock
    // covers.
    const std::string path = makeTable(dir, 9);  // header 97 bytes, records 12 bytes
    struct Case {
        const char* name;
        DbfLockProtocol protocol;
        std::uint64_t record5;
        std::uint64_t header;
        std::uint64_t fileStart, fileLength;
    };
    // For Default and FoxLock, record 5 sits at the base + 97 + 4 × 12, which is the base plus the
    // byte offset where record 5 starts. For DB4Lock, record locks count down below the header
    // byte: 0xEFFFFFFF − 5 − 1. For ClipLock, record 5 is the base + 5.
    const Case cases[] = {
        {"Default", DbfLockProtocol::Default, 0x40000000ull + 97 + 4 * 12, 0x7FFFFFFE, 0x40000000,
         0x3FFFFFFF},
        {"FoxLock", DbfLockProtocol::FoxLock, 0x40000000ull + 97 + 4 * 12, 0x7FFFFFFE, 0x40000000,
         0x3FFFFFFF},
        {"DB4Lock", DbfLockProtocol::DB4Lock, 0xEFFFFFFFull - 5 - 1, 0xEFFFFFFF, 0x40000000,
         0xB0000000},
        {"ClipLock", DbfLockProtocol::ClipLock, 1000000000ull + 5, 1000000000, 1000000000,
         1000000000},
    };
    for (const Case& c : cases) {
        DbfTable table(path, true, true, c.protocol);
        table.open();
        platform::OsFile other = platform::OsFile::openExisting(path, true);
        // Tries a one-byte write lock through a separate OS handle and releases it again at once,
        // so the probe itself leaves nothing held.
        auto free = [&](std::uint64_t offset) {
            const bool got = other.tryLock(offset, 1, platform::LockKind::Write);
            if (got) {
                other.unlock(offset, 1);
            }
            return got;
        };
        ASSERT_TRUE(table.lockRecord(5)) << c.name;
        // A record lock covers exactly one byte: its neighbours on both sides stay free.
        EXPECT_FALSE(free(c.record5)) << c.name;
        EXPECT_TRUE(free(c.record5 + 1)) << c.name;
        EXPECT_TRUE(free(c.record5 - 1)) << c.name;
        table.unlockTable();
        ASSERT_TRUE(table.lockHeader()) << c.name;
        EXPECT_FALSE(free(c.header)) << c.name;
        table.unlockTable();
        ASSERT_TRUE(table.lockFile()) << c.name;
        EXPECT_FALSE(free(c.fileStart)) << c.name;
        // The file lock covers fileStart up to fileStart + fileLength − 1, and the byte just past
        // it stays free.
        EXPECT_FALSE(free(c.fileStart + c.fileLength - 1)) << c.name;
        EXPECT_TRUE(free(c.fileStart + c.fileLength)) << c.name;
        EXPECT_TRUE(table.lockRecord(3)) << c.name << ": within the file lock";
        // The file start is free again only after two unlockTable calls.
        table.unlockTable();
        table.unlockTable();
        EXPECT_TRUE(free(c.fileStart)) << c.name;
        // The whole-file lock covers byte 0 and the header byte 0x7FFFFFFE alike.
        ASSERT_TRUE(table.lockWhole()) << c.name;
        EXPECT_FALSE(free(0)) << c.name;
        EXPECT_FALSE(free(0x7FFFFFFE)) << c.name;
        table.unlockTable();
    }
}

TEST(DbfHandlerSharing, OpenModesExcludeEachOther) {
    TempDir dir;
    const std::string path = makeTable(dir, 1);
    // In each case the refused open gets this same message.
    const std::string denied = "File " + path + " is in use by another workstation or program";
    {
        DbfTable shared(path, true, false);
        shared.open();
        DbfTable exclusive(path, false, true);
        // An exclusive open fails while a shared open holds the file, and the error kind is
        // LockConflict. A second shared open is still accepted.
        EXPECT_EQ(errorOf([&] { exclusive.open(); }), denied);
        try {
            exclusive.open();
        } catch (const DbfError& error) {
            EXPECT_EQ(error.kind(), DbfErrorKind::LockConflict) << "held by another open";
        }
        DbfTable second(path, true, true);
        EXPECT_NO_THROW(second.open());
    }
    {
        DbfTable exclusive(path, false, false);
        exclusive.open();
        DbfTable shared(path, true, false);
        EXPECT_EQ(errorOf([&] { shared.open(); }), denied);
        EXPECT_TRUE(exclusive.lockRecord(1));
        // Locks taken on an exclusively opened table always succeed.
        EXPECT_TRUE(exclusive.lockHeader()) << "an exclusive table has no lock conflicts";
    }
    {
        DbfTable first(path, true, true);
        DbfTable second(path, true, true);
        first.open();
        second.open();
        EXPECT_TRUE(first.lockRecord(1));
        // Two shared opens conflict only on the same record, and unlocking the first open frees
        // record 1 for the second.
        EXPECT_FALSE(second.lockRecord(1)) << "record lock held by another open";
        EXPECT_TRUE(second.lockRecord(2));
        first.unlockTable();
        second.unlockTable();
        EXPECT_TRUE(second.lockRecord(1));
    }
}

TEST(DbfHandlerMaintenance, PackKeepsLiveRecordsAndReplacesTheFileAtomically) {
    TempDir dir;
    const std::string path = makeTable(dir, 5, {2, 4});
    DbfHandler table(path, false, true);
    table.open();
    std::vector<std::uint32_t> progress;
    // Only Progress events are collected, with the position they report.
    table.setStatusCallback([&](DbfStatusKind kind, std::uint32_t position, std::uint32_t) {
        if (kind == DbfStatusKind::Progress) {
            progress.push_back(position);
        }
    });
    table.pack();
    // One progress event for each of the 5 records read, live or deleted.
    EXPECT_EQ(progress.size(), 5u);
    EXPECT_EQ(table.recordCount(), 3u);
    // After the pack the table holds 3 records and is positioned on record 1.
    EXPECT_EQ(table.recordNumber(), 1u);
    EXPECT_EQ(visibleIds(table), (std::vector<std::string>{"r1", "r3", "r5"}));
    // The packed size is 97 + 3 × 12 + 1 (end mark) = 134 bytes.
    const std::size_t packedSize = table.headerLength() + 3 * table.recordLength() + 1;
    table.close();  // Windows lets nobody read a table held exclusively, this process neither
    const auto bytes = dbftest::readFile(path);
    ASSERT_EQ(bytes.size(), packedSize);
    EXPECT_EQ(bytes.back(), 0x1A);
    EXPECT_EQ(getU32(&bytes[4]), 3u);
    // The table is the only entry left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

TEST(DbfHandlerMaintenance, PackedTableKeepsTheOwnerAndPermissionsOfTheOldOne) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a new file takes its folder's access list, as the old one did: "
                    "there are no owner and mode bits to carry over";
#else
    TempDir dir;
    const std::string path = makeTable(dir, 3, {2});
    // With umask 022 a newly created file would get 0644, so keeping 0660 shows the mode was
    // copied from the old file.
    const mode_t umaskBefore = ::umask(022);  // a new file alone would get rw-r--r--
    ::chmod(path.c_str(), 0660);
    // Changing the owner works only as root. Without root, only the mode is checked.
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
    }
    {
        DbfHandler table(path, false, true);
        table.open();
        table.pack();
        EXPECT_EQ(table.recordCount(), 2u);
    }
    ::umask(umaskBefore);
    struct stat packed {};
    ASSERT_EQ(::stat(path.c_str(), &packed), 0);
    EXPECT_EQ(packed.st_mode & 07777, 0660u);
    if (privileged) {
        EXPECT_EQ(packed.st_uid, 12345u);
        EXPECT_EQ(packed.st_gid, 23456u);
    }
#endif
}

TEST(DbfHandlerMaintenance, TheTableNameNamesACompleteTableThroughoutAFailedPack) {
    TempDir dir;
    // Record 7 is deleted, so a complete pack leaves 299 records.
    const std::string path = makeTable(dir, 300, {7});
    const auto original = dbftest::readFile(path);
    DbfHandler table(path, false, true);
    table.open();
    // The table is held exclusively, which on Windows keeps every reader out: during the
    // copy the name is watched for the file it stands for and that file's size and times.
    const auto stamp = platform::stampOfPath(path);
    ASSERT_TRUE(stamp.has_value());
    int checked = 0;
    // A check runs at positions 50, 100, 150 and 200, before the throw at 200, which gives four
    // checks. Each check confirms the table name still stands for the same file, size and times.
    table.setStatusCallback([&](DbfStatusKind kind, std::uint32_t position, std::uint32_t) {
        if (kind == DbfStatusKind::Progress && position % 50 == 0) {
            EXPECT_EQ(platform::stampOfPath(path), stamp) << "during the copy, record " << position;
            ++checked;
        }
        if (position == 200) {
            throw std::runtime_error("copy interrupted");
        }
    });
    // The callback's own exception leaves pack unchanged, not wrapped in a DbfError.
    EXPECT_THROW(table.pack(), std::runtime_error);
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the partial copy is removed";
    table.setStatusCallback(nullptr);
    table.go(7);
    // The table is still open and usable after the failed pack, and record 7 is still deleted.
    EXPECT_TRUE(table.isDeleted()) << "the table is still open and usable";
    table.close();
    // After closing, the file is identical byte for byte to the table before the pack. Opening it
    // again and packing then works.
    EXPECT_EQ(dbftest::readFile(path), original);
    table.open();
    table.pack();
    EXPECT_EQ(table.recordCount(), 299u);
}

TEST(DbfHandlerMaintenance, ZapEmptiesTheTable) {
    TempDir dir;
    const std::string path = makeTable(dir, 4);
    DbfHandler table(path, false, true);
    table.open();
    // Zap leaves the table both at eof and at bof.
    table.zap();
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    table.close();
    const auto bytes = dbftest::readFile(path);
    // What remains is the head plus the 0x1A end mark, with a header count of 0.
    EXPECT_EQ(bytes.size(), getU16(&bytes[8]) + 1u);
    EXPECT_EQ(bytes.back(), 0x1A);
    EXPECT_EQ(getU32(&bytes[4]), 0u);
}

// A deletion flag that is neither " " nor "*" reads as deleted, but pack does not take it
// for a deletion: it refuses, naming the record, and leaves the table as it was.
TEST(DbfHandlerMaintenance, PackRefusesRecordsMarkedNeitherLiveNorDeleted) {
    TempDir dir;
    const std::string path = makeTable(dir, 5, {2});
    auto bytes = dbftest::readFile(path);
    const std::uint16_t length = getU16(&bytes[8]);
    const std::uint16_t recordLength = getU16(&bytes[10]);
    // Record 4's deletion flag is at the header length + 3 × the record length; it is set to 'A'
    // (0x41).
    bytes[length + 3u * recordLength] = 'A';  // record 4
    dbftest::writeFile(path, bytes);
    {
        DbfHandler table(path, false, true);
        table.open();
        try {
            table.pack();
            ADD_FAILURE() << "packed";
        } catch (const DbfError& error) {
            // The error names the record, is of kind Corrupt, and its detail shows the flag byte.
            EXPECT_EQ(std::string(error.what()),
                      "Record 4 of table " + path + " is marked neither live nor deleted");
            EXPECT_EQ(error.kind(), DbfErrorKind::Corrupt);
            EXPECT_EQ(error.context().record, 4u);
            EXPECT_NE(error.context().detail.find("deletion flag 0x41 'A'"), std::string::npos)
                << error.context().detail;
        }
        EXPECT_EQ(table.recordCount(), 5u);
        table.zap();  // zap keeps no record: the flags do not matter to it
        EXPECT_EQ(table.recordCount(), 0u);
    }
    // The damaged bytes are written back so the next check starts from the same file.
    dbftest::writeFile(path, bytes);
    DbfHandler table(path, false, true);
    table.open();
    // Opening and closing a table with such a flag writes nothing to it.
    table.close();
    EXPECT_EQ(dbftest::readFile(path), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no work file is left";
}

// A pack of REESTR2023 that died between its renames left its new index beside the old
// one; REESTR2024, whose index header names it alike ("REESTR20"), shares the folder. Only
// the next open of REESTR2023 finishes that pack; an earlier engine's copy, which says no
// more than those eight characters, is left alone.
TEST(DbfHandlerMaintenance, WorkFilesOfADeadPackBelongToTheirTableByItsWholeName) {
    TempDir dir;
    const std::string first = makeTable(dir, 1, {}, "REESTR2023.DBF");
    const std::string second = makeTable(dir, 1, {}, "REESTR2024.DBF");
    // index files as far as recovery reads them: the table name at bytes 4-11
    const auto index = [](const std::string& what) {
        std::vector<std::uint8_t> bytes(32 + what.size(), 0);
        std::memcpy(&bytes[4], "REESTR20", 8);
        std::memcpy(&bytes[32], what.data(), what.size());
        return bytes;
    };
    dbftest::writeFile(dir.file("REESTR2023.mdx"), index("old 2023"));
    dbftest::writeFile(dir.file("REESTR2024.mdx"), index("old 2024"));
    // The new index of REESTR2023's dead pack. Its name carries that table's full key.
    const std::string copy = "_pk" + workFileTableKey(first) + "_010000000.mdx";
    dbftest::writeFile(dir.file(copy), index("new 2023"));
    // A copy named with no table key at all.
    dbftest::writeFile(dir.file("_pk020000000.mdx"), index("earlier engine"));
    // a pack of REESTR2023 that died before its table was replaced: its work files hold
    // nothing the table lacks, and any table's open removes them
    const std::string deadPack = "_pk" + workFileTableKey(first) + "_030000000";
    dbftest::writeFile(dir.file(deadPack + ".dbf"), std::vector<std::uint8_t>(64, 0));
    dbftest::writeFile(dir.file(deadPack + ".mdx"), index("unfinished 2023"));
    // Different table names give different keys. The same name with a different case gives the
    // same key.
    EXPECT_NE(workFileTableKey(first), workFileTableKey(second));
    EXPECT_EQ(workFileTableKey(first), workFileTableKey(dir.file("reestr2023.dbf")));

    // Opening REESTR2024 removes the unfinished .dbf/.mdx pair but leaves REESTR2023's index copy,
    // and its own index, untouched.
    DbfHandler other(second, false, true);
    other.open();
    other.close();
    EXPECT_EQ(dbftest::readFile(dir.file("REESTR2024.mdx")), index("old 2024"));
    EXPECT_TRUE(std::filesystem::exists(dir.file(copy)));
    EXPECT_FALSE(std::filesystem::exists(dir.file(deadPack + ".dbf")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(deadPack + ".mdx")));

    // Only REESTR2023's open moves the copy over its own index. The keyless copy is left alone.
    DbfHandler own(first, false, true);
    own.open();
    own.close();
    EXPECT_EQ(dbftest::readFile(dir.file("REESTR2023.mdx")), index("new 2023"));
    EXPECT_FALSE(std::filesystem::exists(dir.file(copy)));
    EXPECT_EQ(dbftest::readFile(dir.file("REESTR2024.mdx")), index("old 2024"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("_pk020000000.mdx")));
}

// A pack on a disk without room for the new table: the error names the table, with the
// room the pack needs and the room there is, never the work file it removed.
TEST(DbfHandlerMaintenance, PackOnAFullDiskNamesTheTableAndTheRoomItNeeds) {
    TempDir dir;
    // The folder holds 160 KB. Pack needs a second copy of the roughly 91 KB table (900 records ×
    // 101 bytes plus the head), and two copies do not fit.
    platformtest::TmpfsFolder disk(dir.file("tmpfs"), 160 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    const std::string path = disk.file("FULL.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 100, 0}});
    DbfHandler table(path, false, true);
    table.open();
    // The appends themselves fit: only the pack's copy runs out of room.
    for (int i = 1; i <= 900; ++i) {  // 91 KB
        table.blankRecord();
        table.setText(1, "r" + std::to_string(i));
        table.append();
    }
    table.go(1);
    table.markDeleted();
    table.close();
    const auto before = dbftest::readFile(path);
    table.open();
    try {
        table.pack();
        ADD_FAILURE() << "packed";
    } catch (const DbfError& error) {
        const std::string message = error.what();
        // The message gives the table's full size as the room needed, then the free space, and
        // ends with " are free".
        const std::string start = "The disk is full: Pack of " + path + " needs up to " +
                                  std::to_string(before.size()) + " bytes free in its folder, ";
        EXPECT_EQ(message.substr(0, start.size()), start) << message;
        EXPECT_EQ(message.substr(message.size() - 9), " are free") << message;
        // The context names the table itself, while its detail names the _pk work file whose write
        // failed.
        EXPECT_EQ(error.context().file, path);
        EXPECT_NE(error.context().detail.find("_pk"), std::string::npos)
            << "the detail tells which write failed: " << error.context().detail;
    }
    // The table is still open with all 900 records, the file is unchanged, and the folder holds
    // only the table.
    EXPECT_EQ(table.recordCount(), 900u) << "the table is still open and whole";
    table.close();
    EXPECT_EQ(dbftest::readFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("tmpfs")),
                            std::filesystem::directory_iterator()),
              1)
        << "no work file is left";
}

TEST(DbfHandlerMaintenance, PackAndZapNeedTheTableToThemselves) {
    TempDir dir;
    const std::string path = makeTable(dir, 2, {1});
    DbfHandler table(path, true, true);
    table.open();
    // A shared open refuses both pack and zap before touching anything, so both records remain.
    EXPECT_EQ(errorOf([&] { table.pack(); }), "Pack requires full access to file " + path);
    EXPECT_EQ(errorOf([&] { table.zap(); }), "Zap requires full access to file " + path);
    EXPECT_EQ(table.recordCount(), 2u);
}

TEST(DbfTableBuilderFiles, MemoFieldsGetAnEmptyMemoFile) {
    TempDir dir;
    // A name with no extension gets ".DBF" added, and the memo file is created beside it as .DBT.
    const std::string path = DbfTableBuilder::create(dir.file("memo"), {{"M", 'M', 0, 0}});
    EXPECT_EQ(path, dir.file("memo.DBF"));
    const auto memo = dbftest::readFile(dir.file("memo.DBT"));
    // The memo file is 512 bytes, and its first u32 is 1.
    ASSERT_EQ(memo.size(), 512u);
    EXPECT_EQ(getU32(memo.data()), 1u) << "next free block";
    EXPECT_EQ(dbftest::readFile(path)[0], 0x83);
}

TEST(DbfFileRegistryTest, CloseAllReleasesEveryFile) {
    TempDir dir;
    const std::string path = makeTable(dir, 1);
    DbfTable table(path, false, true);
    table.open();
    EXPECT_EQ(DbfFileRegistry::openCount(), 1u);
    // closeAll also closes a table the test still holds: afterwards the table reports itself
    // closed.
    DbfFileRegistry::closeAll();
    EXPECT_FALSE(table.isOpen());
    DbfDiskFile again(path, false, true);
    // A disk file opened afterwards is counted in the registry again.
    EXPECT_NO_THROW(again.openFile());
    EXPECT_EQ(DbfFileRegistry::openCount(), 1u);
    // Renaming closes the file, removes it from the registry and moves it on disk, and the object
    // takes on the new name.
    again.renameFile(dir.file("MOVED.DBF"));
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(again.fileName(), dir.file("MOVED.DBF"));
    EXPECT_EQ(DbfFileRegistry::openCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("MOVED.DBF")));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace storage
