// Natural-order reading through the read-ahead window, which grows while a scan goes on
// and starts small again after a jump: every record read is the one asked for, and a
// scan meets the records another open of the table appends while it runs.

#include <gtest/gtest.h>

#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"

namespace storage {
namespace {

using dbftest::TempDir;

std::string idOf(std::uint32_t n) {
    return "record " + std::to_string(n);
}

void append(DbfHandler& table, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t n = from; n <= to; ++n) {
        table.blankRecord();
        table.setText(1, idOf(n));
        table.append();
    }
}

TEST(DbfReadAhead, AScanReadsEveryRecordAsAskedAndMeetsAppendsWhileTheWindowGrows) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 60, 0}});  // 61-byte records
    constexpr std::uint32_t kRecords = 12000;             // 730 KB: the window grows to its largest
    DbfHandler writer(path, true, true);
    writer.open();
    append(writer, 1, kRecords);

    DbfHandler reader(path, true, false);
    reader.open();
    reader.selectNaturalOrder();
    std::uint32_t expected = 1;
    std::uint32_t appended = kRecords;
    for (reader.go(kDbfGoTop); !reader.eof(); reader.go(kDbfGoNext)) {
        ASSERT_EQ(reader.recordNumber(), expected);
        ASSERT_EQ(reader.text(1), idOf(expected));
        if (expected % 3000 == 0) {  // others append at the end while the scan runs
            append(writer, appended + 1, appended + 7);
            appended += 7;
        }
        if (expected == 5000) {  // a jump back and forth, then on with the scan
            reader.go(17);
            EXPECT_EQ(reader.text(1), idOf(17));
            reader.go(9000);
            EXPECT_EQ(reader.text(1), idOf(9000));
            reader.go(5000);
        }
        ++expected;
    }
    EXPECT_EQ(expected - 1, appended) << "every appended record was met";
}

}  // namespace
}  // namespace storage
