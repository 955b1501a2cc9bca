// Trees as the index writes them: byte-exact pages for the documented cases, and
// positioning over them.
#include <gtest/gtest.h>

#include <cstdio>

#include "mdx_test_support.h"
#include "storage/mdx/mdx_index.h"
#include "storage/platform/engine_error.h"

using namespace storage::mdx;
using mdxtest::u16At;
using mdxtest::u32At;

namespace {

// A page spans two 512-byte blocks, so the tag header and the pages below sit at even block
// numbers (4, 6, 8, 10), and each new page adds 1024 bytes to the file.
constexpr std::size_t kPage = 1024;
std::size_t at(std::uint32_t block) {
    return std::size_t{block} * 512;
}

// The 23-character key of record n, as wide as the ID field. Padding to four digits makes the keys
// sort in record order, so a walk lists records 1, 2, 3 ... for n up to 9999.
std::string waterBodyId(int n) {
    char id[24];
    std::snprintf(id, sizeof id, "0101000010000000000%04d", n);
    return id;
}

// One SVOGVR-layout table and an index over an in-memory store. Each test starts from an empty
// index file.
struct Fixture {
    mdxtest::MemoryTable table{mdxtest::layoutOf(mdxtest::kSvogvrFields), {}};
    std::unique_ptr<MdxIndex> index;

    Fixture() { reopen({}); }
    // An empty vector gives a fresh index file. The fields always come from the table, so a reopen
    // undoes any earlier setFields call.
    void reopen(std::vector<std::uint8_t> bytes) {
        if (index) {
            index->close();
        }
        MdxOpenOptions options;
        options.shared = false;
        options.fields = table.fields;
        options.tableName = "SVOGVR";
        index = MdxIndex::openStore(
            std::make_unique<MdxMemoryStore>("SVOGVR.mdx", std::move(bytes)), options);
    }
    // Valid only while the index runs over an MdxMemoryStore, since a dynamic_cast to a reference
    // throws std::bad_cast otherwise.
    std::vector<std::uint8_t> bytes() {
        return dynamic_cast<MdxMemoryStore&>(index->store()).bytes();
    }
    // IDs start from 1 on each call, so calling this twice would repeat keys already present.
    void addRecords(int count) {
        for (int i = 1; i <= count; ++i) {
            table.append(table.make({{"ID", waterBodyId(i)}}));
        }
    }
    void buildInd() {
        index->addTag({"IND", "ID", "", true, true}, table.visible(),
                      static_cast<std::uint32_t>(table.records.size()));
    }
    // Lists record numbers in key order. goFirst and goNext return 0 once the tag runs out.
    std::vector<std::uint32_t> walk() {
        std::vector<std::uint32_t> order;
        MdxTag& tag = index->tagAt(0);
        for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
            order.push_back(r);
        }
        return order;
    }
};

std::vector<std::uint32_t> range(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = from; i <= to; ++i) {
        v.push_back(i);
    }
    return v;
}

// Checks a leaf page holding records first..last of the fixture in order.
void expectLeaf(const std::vector<std::uint8_t>& b, std::uint32_t block, std::uint32_t prev,
                int first, int last) {
    // A leaf holds a u32 key count, a u32 link compared with `prev`, then 28-byte items (a u32
    // record number, the 23-byte key, one zero byte) and a zero u32 after the last one. 35 items
    // end at 8 + 35 x 28 = 988, so 35 keys fit a 1024-byte page.
    const std::size_t p = at(block);
    const auto count = static_cast<std::uint32_t>(last - first + 1);
    EXPECT_EQ(u32At(b, p), count) << "count of page " << block;
    EXPECT_EQ(u32At(b, p + 4), prev) << "link of page " << block;
    for (int r = first; r <= last; ++r) {
        const std::size_t item = p + 8 + 28 * static_cast<std::size_t>(r - first);
        EXPECT_EQ(u32At(b, item), static_cast<std::uint32_t>(r)) << "page " << block;
        EXPECT_EQ(std::string(b.begin() + item + 4, b.begin() + item + 27), waterBodyId(r));
        EXPECT_EQ(b[item + 27], 0) << "padding after the key";
    }
    EXPECT_EQ(u32At(b, p + 8 + 28 * count), 0u) << "a leaf's pointer after the last key";
}

// Checks the tag header page at block 4: the root block first, key type C, key length 23, 35 keys
// to a node and a 28-byte item. In every test here `first` and `last` are the lowest and highest
// blocks among the tag's pages.
void expectTagHeader(const std::vector<std::uint8_t>& b, std::uint32_t root, std::uint32_t first,
                     std::uint32_t last) {
    const std::size_t h = at(4);
    EXPECT_EQ(u32At(b, h), root);
    EXPECT_EQ(b[h + 8], 0x50) << "key format of a unique ascending tag";
    EXPECT_EQ(b[h + 9], 'C');
    EXPECT_EQ(u16At(b, h + 12), 23);
    EXPECT_EQ(u16At(b, h + 14), 35);
    EXPECT_EQ(u16At(b, h + 18), 28);
    EXPECT_EQ(b[h + 23], 0x40);
    EXPECT_EQ(std::string(b.begin() + h + 24, b.begin() + h + 27), std::string("ID\0", 3));
    EXPECT_EQ(b[h + 246], 1);
    EXPECT_EQ(u32At(b, h + 248), first);
    EXPECT_EQ(u32At(b, h + 252), last);
}

}  // namespace

TEST(MdxTree, ThirtyFiveRecordsMakeOneLeafThatIsTheRoot) {
    Fixture f;
    f.addRecords(35);
    f.buildInd();
    const auto b = f.bytes();
    ASSERT_EQ(b.size(), 4096u) << "header area, tag header page, root page";
    // The values at 28 and 529 read 0 once the only tag is removed (see below). The entry at 544
    // holds the tag header's block and then the tag's name.
    EXPECT_EQ(u16At(b, 28), 1);
    EXPECT_EQ(b[529], 1);
    EXPECT_EQ(u32At(b, 544), 4u);
    EXPECT_EQ(std::string(b.begin() + 548, b.begin() + 552), std::string("IND\0", 4));
    EXPECT_EQ(b[544 + 17], 0);
    EXPECT_EQ(b[544 + 19], 2);
    EXPECT_EQ(b[544 + 20], 'C');
    expectTagHeader(b, 6, 6, 6);
    expectLeaf(b, 6, 0, 1, 35);
    EXPECT_EQ(f.walk(), range(1, 35));
}

TEST(MdxTree, ThirtySixRecordsMakeLeavesOf35And1UnderARootBranch) {
    Fixture f;
    f.addRecords(36);
    f.buildInd();
    const auto b = f.bytes();
    // A build fills the first leaf and puts the rest into the next, so 36 keys give leaves of 35
    // and 1, not the 18/18 split of an insert. 6144 = 2048 + four pages (tag header, two leaves,
    // root).
    ASSERT_EQ(b.size(), 6144u);
    expectTagHeader(b, 10, 6, 10);
    expectLeaf(b, 6, 0, 1, 35);
    expectLeaf(b, 8, 6, 36, 36);
    const std::size_t root = at(10);
    // Branch items also take 28 bytes from offset 8: a child block, then the last key of that
    // child (ID 35 closes leaf 6). One more pointer after them leads to the rightmost child.
    EXPECT_EQ(u32At(b, root), 1u) << "one key, two pointers";
    EXPECT_EQ(u32At(b, root + 4), 8u);
    EXPECT_EQ(u32At(b, root + 8), 6u);
    EXPECT_EQ(std::string(b.begin() + root + 12, b.begin() + root + 35), waterBodyId(35));
    EXPECT_EQ(u32At(b, root + 8 + 28), 8u) << "rightmost pointer";
    EXPECT_EQ(f.walk(), range(1, 36));
}

TEST(MdxTree, The36thInsertedKeySplits18And18AtWriteBack) {
    Fixture f;
    f.addRecords(35);
    f.buildInd();
    const std::uint32_t r = f.table.append(f.table.make({{"ID", waterBodyId(36)}}));
    // An empty old image with the new record's image inserts its key, and a 36th key overflows the
    // 35-key leaf.
    EXPECT_TRUE(f.index->updateForRecord(
        r, {},
        {reinterpret_cast<const std::uint8_t*>(f.table.records.back().data()),
         f.table.records.back().size()}));
    const auto b = f.bytes();
    // The root keeps block 6 and becomes a branch. Keys 1..18 move to a new page at 8, and 19..36
    // (with the new one) go to a page at 10.
    ASSERT_EQ(b.size(), 6144u) << "first half at block 8, moved root at block 10";
    expectTagHeader(b, 6, 6, 10);
    const std::size_t root = at(6);
    EXPECT_EQ(u32At(b, root), 1u);
    EXPECT_EQ(u32At(b, root + 4), 0xFFFFFFFFu) << "a root that became a branch";
    EXPECT_EQ(u32At(b, root + 8), 8u);
    // The separating key is the last key of the left half, ID 18.
    EXPECT_EQ(std::string(b.begin() + root + 12, b.begin() + root + 35), waterBodyId(18));
    EXPECT_EQ(u32At(b, root + 36), 10u);
    expectLeaf(b, 8, 6, 1, 18);
    expectLeaf(b, 10, 8, 19, 36);
    EXPECT_EQ(f.walk(), range(1, 36));
}

TEST(MdxTree, AnEmptyTagHasAZeroRootAndTakesItsFirstKey) {
    Fixture f;
    f.buildInd();
    auto b = f.bytes();
    ASSERT_EQ(b.size(), 4096u);
    expectTagHeader(b, 6, 6, 6);
    // Even an empty tag owns a root page at block 6, all zero, so its key count is 0.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + at(6), b.end()),
              std::vector<std::uint8_t>(kPage, 0));
    MdxTag& tag = f.index->tagAt(0);
    EXPECT_EQ(tag.goFirst(), 0u);
    // With no keys, the cursor is at once before the first key and after the last.
    EXPECT_TRUE(tag.beforeFirst());
    EXPECT_TRUE(tag.afterLast());
    EXPECT_EQ(tag.seek(KeyValue::character("01"), RecordCondition::any(), PrefixResult::Equal),
              SeekResult::PastEnd);

    // The table was empty, so the appended record is number 1.
    const std::uint32_t r = f.table.append(f.table.make({{"ID", waterBodyId(7)}}));
    f.index->updateForRecord(r, {},
                             {reinterpret_cast<const std::uint8_t*>(f.table.records.back().data()),
                              f.table.records.back().size()});
    EXPECT_EQ(f.walk(), std::vector<std::uint32_t>{1});
}

TEST(MdxTree, RemovingTheOnlyTagLeavesTheBare2048ByteHeader) {
    Fixture f;
    f.addRecords(40);
    f.buildInd();
    // Tag names match in any case: "ind" removes "IND", and the second call finds nothing left.
    EXPECT_TRUE(f.index->removeTag("ind"));
    EXPECT_FALSE(f.index->removeTag("IND"));
    f.index->close();
    const auto b = f.bytes();
    ASSERT_EQ(b.size(), 2048u);
    EXPECT_EQ(u16At(b, 28), 0);
    // The 2048-byte header area is four 512-byte blocks.
    EXPECT_EQ(u32At(b, 32), 4u) << "blocks in use";
    EXPECT_EQ(b[529], 0);
    // Bytes taken after the close still open as an index without tags.
    f.reopen(b);
    EXPECT_EQ(f.index->tagCount(), 0u);
}

TEST(MdxTree, ReplacingATagLeavesTheOldPagesUnreferencedUntilRebuild) {
    Fixture f;
    f.addRecords(10);
    f.buildInd();
    f.table.records[4][0] = '*';  // record 5 deleted: left out of the new build
    f.buildInd();
    auto b = f.bytes();
    // The old header (block 4) and old leaf (block 6) stay in the file. The new header at 8 and
    // the new leaf add two pages.
    EXPECT_EQ(b.size(), 4096u + 2 * kPage) << "the old tag's two pages stay";
    EXPECT_EQ(u32At(b, 544), 8u) << "the new header page";
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
    // Rebuild writes the tags anew from the visible records, so the unreferenced pages go and
    // record 5 stays out.
    f.index->rebuild(f.table.visible());
    EXPECT_EQ(f.bytes().size(), 4096u) << "rebuild compacts";
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
}

TEST(MdxTree, ANumericTagStoresItsKeysInDecimalForm) {
    Fixture f;
    // RUS is N,8,2, so make right-aligns these texts within its 8 characters.
    f.table.append(f.table.make({{"RUS", "123.45"}}));
    f.table.append(f.table.make({{"RUS", "-7.00"}}));
    f.index->addTag({"RUS", "RUS", "", true, false}, f.table.visible());
    const auto b = f.bytes();
    // The tag header's first word is the root block. With two keys, that root is the only leaf.
    const std::size_t leaf = at(u32At(b, at(4)));
    EXPECT_EQ(b[at(4) + 9], 'N');
    EXPECT_EQ(u16At(b, at(4) + 12), 12);
    // Items here take 16 bytes (a u32 record number and the 12-byte key), so leaf + 8 is the first
    // item's record number.
    EXPECT_EQ(u32At(b, leaf + 8), 2u) << "-7 sorts first";
    // The key of record 1 (123.45) sits in the second item, from its byte 4 to byte 16.
    const std::vector<std::uint8_t> expected{0x37, 0x19, 0x12, 0x34, 0x50, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(
        std::vector<std::uint8_t>(b.begin() + leaf + 8 + 16 + 4, b.begin() + leaf + 8 + 16 + 16),
        expected);
}

TEST(MdxTree, SeeksWithPrefixAndNear) {
    mdxtest::MemoryTable table{mdxtest::layoutOf(mdxtest::kInnFields), {}};
    // INN is 12 characters wide, and the keys sort as record 1, 3, 2: "1234567890",
    // "500100732259", "7700000000".
    for (const char* inn : {"1234567890", "7700000000", "500100732259"}) {
        table.append(table.make({{"INN", inn}}));
    }
    MdxOpenOptions options;
    options.shared = false;
    options.fields = table.fields;
    auto index = MdxIndex::openStore(std::make_unique<MdxMemoryStore>("inn.mdx"), options);
    index->addTag({"IND", "INN", "", true, false}, table.visible());
    MdxTag& tag = index->tagAt(0);
    struct Case {
        const char* name;
        const char* key;
        PrefixResult prefix;
        SeekResult result;
        std::uint32_t record;
    } cases[] = {
        {"partial match of a prefix", "12345", PrefixResult::Equal, SeekResult::Found, 1},
        {"exact search stays near", "12345", PrefixResult::Less, SeekResult::Positioned, 1},
        {"trailing spaces ignored", "7700000000   ", PrefixResult::Less, SeekResult::Found, 2},
        {"between keys", "6", PrefixResult::Equal, SeekResult::Positioned, 2},
        {"past every key", "9", PrefixResult::Equal, SeekResult::PastEnd, 0},
    };
    // Each seek leaves the cursor on the record in the case. "6" lands on record 2, the first key
    // above it, and "9" passes every key, leaving record 0.
    for (const Case& c : cases) {
        EXPECT_EQ(tag.seek(KeyValue::character(c.key), RecordCondition::any(), c.prefix), c.result)
            << c.name;
        EXPECT_EQ(tag.currentRecord(), c.record) << c.name;
    }
    EXPECT_TRUE(tag.afterLast());
    // Record 2 holds the highest key, "7700000000".
    EXPECT_EQ(tag.goPrior(), 2u) << "prior from after-last is the last key";
}

TEST(MdxTree, AZeroByteFileOnDiskBecomesAnEmptyIndex) {
    mdxtest::TempDir dir;
    const std::string path = dir.file("svogvr.mdx");
    // A zero-byte file, not a missing one: open turns it into an empty index, while a missing path
    // throws.
    mdxtest::writeFile(path, {});
    MdxOpenOptions options;
    options.shared = false;
    auto index = MdxIndex::open(path, options);
    EXPECT_EQ(index->tagCount(), 0u);
    index.reset();  // the file closed: Windows lets nobody read a file held exclusively
    const auto b = mdxtest::readFile(path);
    // The new index is the bare 2048-byte header area. Bytes 4..10 hold the file's name without
    // extension, in the case the path gives.
    ASSERT_EQ(b.size(), 2048u);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 11), std::string("svogvr\0", 7));
    EXPECT_THROW(MdxIndex::open(dir.file("missing.mdx"), options), storage::DbfError);
}

TEST(MdxTree, ACursorMayCrossALeafBoundaryBackAndForthForever) {
    Fixture f;
    f.addRecords(36);  // leaves of 35 and 1 keys
    f.buildInd();
    MdxTag& tag = f.index->tagAt(0);
    // An exact seek to ID 35, the last key of the first leaf, so each goNext and goPrior below
    // crosses to the other leaf.
    ASSERT_EQ(
        tag.seek(KeyValue::character(waterBodyId(35)), RecordCondition::any(), PrefixResult::Less),
        SeekResult::Found);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(tag.goNext(), 36u) << "crossing " << i;
        ASSERT_EQ(tag.goPrior(), 35u) << "crossing back " << i;
    }
}

TEST(MdxTree, AFailedRebuildLeavesAValidIndexWithoutTags) {
    Fixture f;
    f.addRecords(40);
    f.buildInd();
    f.index->setFields(mdxtest::layoutOf("OTHER,C,5,0;"));  // "ID" can no longer be evaluated
    // After the throw, the index keeps no tags at all, rather than keeping the old one.
    EXPECT_THROW(f.index->rebuild(f.table.visible()), storage::DbfError);
    EXPECT_EQ(f.index->tagCount(), 0u);
    f.index->close();
    // reopen takes its fields from the table, so ID can be evaluated again for the build below.
    f.reopen(f.bytes());
    EXPECT_EQ(f.index->tagCount(), 0u) << "the table layer builds the tag again";
    f.buildInd();
    EXPECT_EQ(f.walk(), range(1, 40));
}

TEST(MdxTree, UniqueTagsKeepTheFirstRecordOfAKeyThroughMaintenance) {
    Fixture f;
    // A span over record r's bytes, the form updateForRecord takes for old and new images.
    const auto image = [&](std::uint32_t r) {
        const std::string& s = f.table.records[r - 1];
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()),
                                             s.size());
    };
    f.table.append(f.table.make({{"ID", waterBodyId(1)}}));
    f.table.append(f.table.make({{"ID", waterBodyId(1)}}));  // same code as record 1
    f.table.append(f.table.make({{"ID", waterBodyId(3)}}));
    f.table.append(f.table.make({{"ID", waterBodyId(4)}}));
    f.table.records[3][0] = '*';  // record 4 deleted before the build
    // Record 2 repeats record 1's key and record 4 is deleted, so the build keeps records 1 and 3.
    f.buildInd();
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1, 3})) << "the lower record of a code";

    const std::uint32_t third = f.table.append(f.table.make({{"ID", waterBodyId(1)}}));
    // An empty old image asks for an insert, but record 1 already holds this key.
    f.index->updateForRecord(third, {}, image(third));
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1, 3})) << "an appended duplicate stays out";

    // Copied before the overwrite, since the old image must still carry ID 3 for that key to leave
    // the tag.
    const std::string before = f.table.records[2];
    f.table.records[2] = f.table.make({{"ID", waterBodyId(1)}});
    f.index->updateForRecord(
        3, {reinterpret_cast<const std::uint8_t*>(before.data()), before.size()}, image(3));
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1})) << "a record taking a held key drops out";

    // The copy keeps the '*' flag, so the old image is a deleted record with no key in the tag.
    const std::string deleted = f.table.records[3];
    f.table.records[3][0] = ' ';  // recalled: same key, missing from the tag
    f.index->updateForRecord(
        4, {reinterpret_cast<const std::uint8_t*>(deleted.data()), deleted.size()}, image(4));
    EXPECT_EQ(f.walk(), (std::vector<std::uint32_t>{1, 4})) << "recall puts the key back";
}
