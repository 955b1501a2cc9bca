// The index files of a table as the table handler drives them: tag selection across
// files, navigation, keys kept in step on append and rewrite, locks of all files, rebuild.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "mdx_test_support.h"
#include "storage/mdx/mdx_index_set.h"
#include "storage/platform/engine_error.h"

using namespace storage::mdx;

namespace {

// The table holds 1 Ока, 2 Дон, 3 Волга and 4 Дон, with IDs 10 to 13 taken from the size before
// each append, so NVO has a duplicate key. A.mdx holds IND on ID and B.mdx holds NVO; both are
// opened into one set.
struct TwoFiles {
    mdxtest::TempDir dir;
    // table is declared before set because set's initialiser reads table.fields, and members are
    // built in declaration order.
    mdxtest::MemoryTable table{mdxtest::layoutOf(mdxtest::kSvogvrFields), {}};
    MdxIndexSet set{"SVOGVR.DBF", table.fields};

    TwoFiles() {
        for (const char* name : {"Ока", "Дон", "Волга", "Дон"}) {
            table.append(
                table.make({{"ID", std::to_string(table.records.size() + 10)}, {"NVO", name}}));
        }
        create("A.mdx", {"IND", "ID", "", true, true});
        create("B.mdx", {"NVO", "NVO", "", true, false});
        set.openFile(dir.file("A.mdx"), fastLocks());
        set.openFile(dir.file("B.mdx"), fastLocks());
    }
    static MdxOpenOptions fastLocks() {
        MdxOpenOptions o;
        // A 2 ms patience makes a lock held elsewhere fail almost at once, so the conflict test
        // does not wait.
        o.lockPatience = std::chrono::milliseconds(2);
        return o;
    }
    void create(const std::string& name, const MdxTagDefinition& tag) {
        // Each file is built and closed by its own index object before the set opens it. The
        // fields let addTag find ID and NVO.
        MdxOpenOptions o = fastLocks();
        o.createIfMissing = true;
        o.fields = table.fields;
        auto index = MdxIndex::open(dir.file(name), o);
        index->addTag(tag, table.visible());
        index->close();
    }
    // Gives the record numbers along the current tag until the 0 that ends it.
    std::vector<std::uint32_t> order() {
        std::vector<std::uint32_t> v;
        for (std::uint32_t r = set.first(); r != 0; r = set.next()) {
            v.push_back(r);
        }
        return v;
    }
};

}  // namespace

TEST(MdxIndexSet, SelectsTagsAcrossFilesAndRefusesUnknownOnes) {
    TwoFiles f;
    EXPECT_FALSE(f.set.hasCurrentTag());
    // A lower-case name selects the tag named NVO.
    f.set.selectTag("nvo");
    EXPECT_EQ(f.set.currentTag()->name(), "NVO");
    // "Волга" (0xC2) < "Дон" (0xC4) < "Ока" (0xCE); equal keys in record order.
    EXPECT_EQ(f.order(), (std::vector<std::uint32_t>{3, 2, 4, 1}));
    try {
        f.set.selectTag("NOPE");
        ADD_FAILURE() << "an unknown tag was selected";
    } catch (const storage::DbfError& e) {
        EXPECT_STREQ(e.what(), "Cannot find index tag NOPE");
    }
    // Opening A.mdx a second time into the same set is refused.
    EXPECT_THROW(f.set.openFile(f.dir.file("A.mdx"), {}), storage::DbfError);
    // An empty name clears the selection, whereas an unknown name is refused.
    f.set.selectTag("");
    EXPECT_FALSE(f.set.hasCurrentTag());
}

TEST(MdxIndexSet, AppendsAndRewritesReachEveryFile) {
    TwoFiles f;
    f.set.selectTag("NVO");
    // The new record 5 has the key Дон, the same as records 2 and 4. Equal keys go in record
    // order, so it is the last Дон and the next record is Ока, record 1.
    const std::uint32_t r = f.table.append(f.table.make({{"ID", "99"}, {"NVO", "Дон"}}));
    f.set.lockForWrite();
    f.set.recordAppended(r, f.table.records.back().data());
    f.set.unlockAfterWrite();
    EXPECT_EQ(f.set.next(), 1u) << "the current tag stands on the new record";

    const std::string before = f.table.records[0];
    f.table.records[0] = f.table.make({{"ID", "10"}, {"NVO", "Амур"}});
    f.set.lockForWrite();
    // The set is given both images of record 1, Ока before and Амур after. Амур sorts before
    // Волга, so the NVO order becomes 1, 3, 2, 4, 5.
    f.set.recordReplaced(1, before.data(), f.table.records[0].data());
    f.set.unlockAfterWrite();
    EXPECT_EQ(f.order(), (std::vector<std::uint32_t>{1, 3, 2, 4, 5}));
    f.set.selectTag("IND");
    // The ID values 10, 11, 12, 13 and 99 are records 1 to 5, so IND keeps record order.
    EXPECT_EQ(f.order(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));

    f.set.rebuild(f.table.visible());
    EXPECT_EQ(f.set.currentTag()->name(), "IND") << "the tag is selected again by name";
    EXPECT_EQ(f.order(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST(MdxIndexSet, ALockRefusedOnOneFileReleasesTheOthers) {
    TwoFiles f;
    auto holder = MdxIndex::open(f.dir.file("B.mdx"), TwoFiles::fastLocks());
    // The set's lock covers all its files together: the refusal on B.mdx must leave A.mdx
    // unlocked, and a separate open then proves this by locking it.
    holder->lock();  // another open of the file: it conflicts as another process would
    try {
        f.set.lockForWrite();
        ADD_FAILURE() << "the indexes were locked while one was held elsewhere";
    } catch (const storage::DbfError& e) {
        EXPECT_STREQ(e.what(), "Could not lock indexes for Table SVOGVR.DBF");
        EXPECT_EQ(e.kind(), storage::DbfErrorKind::LockConflict);
    }
    auto other = MdxIndex::open(f.dir.file("A.mdx"), TwoFiles::fastLocks());
    EXPECT_NO_THROW(other->lock()) << "A.mdx was unlocked again";
    other->unlock();
    holder->unlock();
    // Once both outside locks are released, the set locks both files.
    EXPECT_NO_THROW(f.set.lockForWrite());
    f.set.unlockAfterWrite();
}

TEST(MdxIndexSet, ListsFindsSeeksAndClosesTagsAcrossFiles) {
    TwoFiles f;
    ASSERT_EQ(f.set.tagCount(), 2u);
    EXPECT_EQ(f.set.tagAt(0)->name(), "IND");
    EXPECT_EQ(f.set.tagAt(1)->name(), "NVO");
    // A position past the last tag gives nullptr rather than throwing.
    EXPECT_EQ(f.set.tagAt(2), nullptr);
    // The file name is matched without regard to case.
    EXPECT_TRUE(f.set.isOpen(f.dir.file("b.MDX")));
    EXPECT_FALSE(f.set.isOpen(f.dir.file("C.mdx")));
    // Surrounding spaces and case are ignored, while a blank name finds nothing.
    EXPECT_EQ(f.set.findTag(" nvo "), f.set.tagAt(1));
    EXPECT_EQ(f.set.findTag("NOPE"), nullptr);
    EXPECT_EQ(f.set.findTag("  "), nullptr);

    EXPECT_EQ(f.set.seek(KeyValue::character("Дон"), true), 0u) << "no tag is current";
    f.set.setCurrentTag(f.set.findTag("NVO"));
    // Both Дон records match, and the first in record order, 2, answers. The shorter key До also
    // lands on 2, Г lies between Волга and Дон so Дон answers, and Я lies past Ока.
    EXPECT_EQ(f.set.seek(KeyValue::character("Дон"), true), 2u);
    EXPECT_EQ(f.set.seek(KeyValue::character("До"), false), 2u);
    EXPECT_EQ(f.set.seek(KeyValue::character("Г"), true), 2u) << "the next greater key";
    EXPECT_EQ(f.set.seek(KeyValue::character("Я"), false), 0u) << "past the end";
    // The key is built with the current tag from a record image: record 1 gives Ока.
    EXPECT_EQ(f.set.keyOf(f.table.records[0].data()), KeyValue::character("Ока"));

    // File 1 is B.mdx, which holds the current tag.
    f.set.closeFile(1);
    EXPECT_EQ(f.set.currentTag(), nullptr) << "the current tag went with its file";
    EXPECT_EQ(f.set.fileCount(), 1u);
    EXPECT_EQ(f.set.tagCount(), 1u);
    try {
        // The second open of A.mdx, named in lower case, is refused, and the message carries the
        // path as given.
        f.set.add(MdxIndex::open(f.dir.file("a.mdx"), TwoFiles::fastLocks()));
        ADD_FAILURE() << "a file was opened twice";
    } catch (const storage::DbfError& e) {
        EXPECT_EQ(std::string(e.what()), "Index file " + f.dir.file("a.mdx") + " already open");
    }
}

TEST(MdxIndexSet, TakesFieldsFromItsFirstFileAndKeepsTheCurrentTagInItsFile) {
    TwoFiles f;
    f.create("C.mdx", {"IND", "NVO", "", true, false});  // a second IND, on NVO
    // The set is made without fields, so its first file's fields are used to build keys for C.mdx
    // as well.
    MdxIndexSet set("SVOGVR.DBF");
    auto options = TwoFiles::fastLocks();
    options.fields = f.table.fields;
    set.add(MdxIndex::open(f.dir.file("A.mdx"), options));
    set.openFile(f.dir.file("C.mdx"), TwoFiles::fastLocks());
    // Tag 1 is C.mdx's IND, which is on NVO. With record 5, Амур, its order is 5, 3, 2, 4, 1.
    set.setCurrentTag(set.tagAt(1));
    const std::uint32_t r = f.table.append(f.table.make({{"ID", "5"}, {"NVO", "Амур"}}));
    set.lockForWrite();
    set.recordAppended(r, f.table.records.back().data());
    set.unlockAfterWrite();
    std::vector<std::uint32_t> order;
    for (std::uint32_t n = set.first(); n != 0; n = set.next()) {
        order.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 3, 2, 4, 1})) << "keys made from the fields";

    set.rebuild(f.table.visible());
    ASSERT_NE(set.currentTag(), nullptr);
    // Both files have a tag named IND, so after the rebuild the current tag must be found again
    // within its own file, not by name alone.
    EXPECT_EQ(&set.currentTag()->index(), &set.file(1)) << "IND of C.mdx, not of A.mdx";
    set.closeAll();
    EXPECT_EQ(set.fileCount(), 0u);
}

// Going to the record under the cursor skips the look at the file only within a moment of
// the last look (a Find going to what its seek found): later, another process's change of
// that record's key is looked for first, and the walk goes on from the key's new place.
TEST(MdxIndexSet, PlacingOnTheRecordUnderTheCursorLooksAgainOnceTheLastLookIsOld) {
    TwoFiles f;
    f.set.selectTag("NVO");
    // The cursor ends on record 2, the first Дон.
    ASSERT_EQ(f.set.first(), 3u);  // Волга, Дон (2), Дон (4), Ока
    ASSERT_EQ(f.set.next(), 2u);

    // A second set on B.mdx changes record 2's key from Дон to Амур while f's cursor still stands
    // on the old key.
    MdxIndexSet other{"SVOGVR.DBF", f.table.fields};  // another workstation
    other.openFile(f.dir.file("B.mdx"), TwoFiles::fastLocks());
    const std::string before = f.table.records[1];
    f.table.records[1] = f.table.make({{"ID", "11"}, {"NVO", "Амур"}});
    other.lockForWrite();
    other.recordReplaced(2, before.data(), f.table.records[1].data());
    other.unlockAfterWrite();

    // The pause makes the cursor's last look old, so placeOn looks at the file before placing the
    // cursor.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    f.set.placeOn(2, f.table.records[1].data());
    // Amur now comes first, so the next record is Волга, record 3. From Дон's old place the next
    // record would have been record 4.
    EXPECT_EQ(f.set.next(), 3u) << "on from Амур (record 2 now), not from where Дон was";
}
