// The note of a record change in the index file's header, and the repair that the next
// writer makes when it finds one: each case leaves the table and its index as a writer
// killed between the record and its keys would (written here by a second process's means:
// another handle on the files), then a handler that had the table open all along appends
// a record; its append first puts the noted record right.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mdx_dbf_file.h"
#include "mdx_test_support.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_file_header.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/mdx/mdx_tag_check.h"

using namespace storage;
using namespace storage::mdx;

namespace {

const auto kFields = mdxtest::layoutOf("ID,C,12,0;NAME,C,20,0;");
constexpr std::uint32_t kRecords = 10;

using mdxtest::idOf;

std::span<const std::uint8_t> bytesOf(const std::string& record) {
    return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

std::uint32_t entriesOf(MdxTag& tag) {
    std::uint32_t entries = 0;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        ++entries;
    }
    return entries;
}

// What a killed writer left, made through `table` and `index` (the files opened a second
// time, as another process has them); returns the record to note.
using Leftover = std::function<std::uint32_t(mdxtest::DbfFile& table, MdxIndex& index,
                                             const mdxtest::MemoryTable& maker)>;

struct Case {
    const char* name;
    Leftover leave;
    std::uint32_t indEntries;  // entries of the unique tag IND afterwards
    std::uint32_t nmEntries;   // of NM
};

}  // namespace

TEST(MdxChangeNote, IsReadBackAndNotTakenFromOtherBytes) {
    std::vector<std::uint8_t> area(kNewHeaderAreaSize, 0);
    EXPECT_FALSE(decodeChangeNote(area).has_value());
    writeChangeNote(area, 4000000000u);
    EXPECT_EQ(decodeChangeNote(area), 4000000000u);
    area[kChangeNoteOffset + 9] ^= 1;  // the inverted copy no longer matches
    EXPECT_FALSE(decodeChangeNote(area).has_value());
    writeChangeNote(area, 7);
    writeChangeNote(area, std::nullopt);
    EXPECT_EQ(std::vector<std::uint8_t>(area.begin() + kChangeNoteOffset,
                                        area.begin() + kChangeNoteOffset + kChangeNoteSize),
              std::vector<std::uint8_t>(kChangeNoteSize, 0));
}

TEST(MdxChangeNote, TheNextWriterPutsTheNotedRecordRight) {
    const Case cases[] = {
        {"a record appended without its keys",
         [](mdxtest::DbfFile& table, MdxIndex&, const mdxtest::MemoryTable& maker) {
             return table.append(maker.make({{"ID", idOf(999)}, {"NAME", "added"}}));
         },
         kRecords + 2, kRecords + 2},
        {"a record rewritten, its old keys left",
         [](mdxtest::DbfFile& table, MdxIndex&, const mdxtest::MemoryTable& maker) {
             table.rewrite(5, maker.make({{"ID", idOf(1)}, {"NAME", "rewritten"}}));
             return 5u;
         },
         kRecords + 1, kRecords + 1},
        {"keys of an append that never reached the table",
         [](mdxtest::DbfFile&, MdxIndex& index, const mdxtest::MemoryTable& maker) {
             // the next append takes the same number, with other keys
             index.updateForRecord(kRecords + 1, {},
                                   bytesOf(maker.make({{"ID", idOf(555)}, {"NAME", "lost"}})));
             return kRecords + 1;
         },
         kRecords + 1, kRecords + 1},
        {"a deleted record appended without its keys",
         [](mdxtest::DbfFile& table, MdxIndex&, const mdxtest::MemoryTable& maker) {
             std::string record = maker.make({{"ID", idOf(999)}, {"NAME", "deleted"}});
             record[0] = '*';
             return table.append(record);  // stays without entries, as after a build
         },
         kRecords + 1, kRecords + 1},
        {"a record whose unique key another record holds",
         [](mdxtest::DbfFile& table, MdxIndex&, const mdxtest::MemoryTable& maker) {
             return table.append(maker.make({{"ID", idOf(6)}, {"NAME", "twin"}}));
         },
         kRecords + 1, kRecords + 2},
    };
    for (const Case& c : cases) {
        mdxtest::TempDir dir;
        const std::string tablePath = dir.file("T.DBF");
        const std::string indexPath = dir.file("T.mdx");
        const mdxtest::MemoryTable maker{kFields, {}};
        std::vector<std::string> records;
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            records.push_back(maker.make({{"ID", idOf(static_cast<int>(i) * 2)},
                                          {"NAME", "name " + std::to_string(i % 3)}}));
        }
        mdxtest::writeDbf(tablePath, kFields, records);
        MdxOpenOptions options;
        options.createIfMissing = true;
        options.fields = kFields;
        {
            auto index = MdxIndex::open(indexPath, options);
            const mdxtest::MemoryTable rows{kFields, records};
            index->addTag({"IND", "ID", "", true, true}, rows.visible());
            index->addTag({"NM", "NAME", "", true, false}, rows.visible());
            index->close();
        }
        DbfHandler writer(tablePath, true, true);
        writer.open();
        ASSERT_NE(attachProductionIndex(writer, ProductionIndexUse::Maintain), nullptr) << c.name;
        {
            mdxtest::DbfFile table(tablePath, kFields);
            auto index = MdxIndex::open(indexPath, options);
            index->lock();
            const std::uint32_t noted = c.leave(table, *index, maker);
            index->noteChange(noted);
            index->unlock();
            index->close();
        }
        writer.blankRecord();
        writer.setText(1, idOf(777));
        writer.setText(2, "next");
        writer.append();
        dynamic_cast<MdxIndexSet*>(writer.indexSet())->closeAll();
        writer.closeReporting();

        DbfHandler reader(tablePath, true, false);
        reader.open();
        options.readWrite = false;
        auto index = MdxIndex::open(indexPath, options);
        EXPECT_FALSE(index->notedChange().has_value()) << c.name;
        for (std::size_t t = 0; t < index->tagCount(); ++t) {
            MdxTag& tag = index->tagAt(t);
            EXPECT_EQ(checkTagTree(tag), std::vector<std::string>{}) << c.name;
            EXPECT_EQ(checkTagRecords(tag, reader.recordScan(true), reader.recordCount()),
                      std::vector<std::string>{})
                << c.name;
        }
        EXPECT_EQ(entriesOf(*index->tagByName("IND")), c.indEntries) << c.name;
        EXPECT_EQ(entriesOf(*index->tagByName("NM")), c.nmEntries) << c.name;
    }
}
