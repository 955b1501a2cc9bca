// Damaged and hostile index files: each is refused with "Index file %s is corrupted" when
// opened or walked, never read or written outside the file. Tag definitions that do not
// fit the file's fields are refused with a clear message.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "mdx_test_support.h"
#include "storage/mdx/mdx_index.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"

using namespace storage::mdx;
using storage::DbfError;
using storage::DbfErrorKind;

namespace {

// Field layout handed to every index opened here through openBytes, so that tags built on ID can
// be made and checked against the table's fields.
const auto kFields = mdxtest::layoutOf(mdxtest::kSvogvrFields);

// Opens an index kept wholly in memory under the name damaged.mdx, and that name is the one the
// expected error messages carry. An empty vector gives an empty file that soundFile and the
// tag-definition tests add tags to.
std::unique_ptr<MdxIndex> openBytes(std::vector<std::uint8_t> bytes) {
    MdxOpenOptions options;
    options.shared = false;
    options.fields = kFields;
    return MdxIndex::openStore(std::make_unique<MdxMemoryStore>("damaged.mdx", std::move(bytes)),
                               options);
}

// A sound file: tag IND over 100 records (three leaves at blocks 6, 8, 10 under the root
// at block 12), tag header at block 4.
std::vector<std::uint8_t> soundFile() {
    // The IDs are 1 to 100 zero-padded to 23 digits, so 7 becomes twenty-two zeros and a 7. Text
    // order then equals number order, and the seek key in openAndWalk, 50 padded the same way,
    // falls among them.
    mdxtest::MemoryTable table{kFields, {}};
    for (int i = 1; i <= 100; ++i) {
        char id[24];
        std::snprintf(id, sizeof id, "%023d", i);
        table.append(table.make({{"ID", id}}));
    }
    auto index = openBytes({});
    index->addTag({"IND", "ID", "", true, true}, table.visible());
    index->close();
    // The bytes are taken after close, so the image is the file as a later open finds it. The
    // reference dynamic_cast throws std::bad_cast if the store is not a memory store.
    return dynamic_cast<MdxMemoryStore&>(index->store()).bytes();
}

// Opens the file and uses every tag the way a reader does.
void openAndWalk(const std::vector<std::uint8_t>& bytes) {
    // Each tag is walked forward and backward until a record number of 0 ends the walk, and then a
    // seek is made. Damage in the header, a tag header, a branch or a leaf is therefore reached,
    // and any DbfError escapes to the caller.
    auto index = openBytes(bytes);
    for (std::size_t t = 0; t < index->tagCount(); ++t) {
        MdxTag& tag = index->tagAt(t);
        // The loop bodies are empty because only the page reads done by the navigation matter.
        for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        }
        for (std::uint32_t r = tag.goLast(); r != 0; r = tag.goPrior()) {
        }
        // The seek adds a descent from the root by key to the two sequential walks.
        tag.seek(KeyValue::character("00000000000000000000050"), RecordCondition::any(),
                 PrefixResult::Less);
    }
}

}  // namespace

TEST(MdxDamage, ImpossibleNumbersAreRefusedAsCorrupted) {
    const std::vector<std::uint8_t> sound = soundFile();
    // This guards the offsets used below. The tag header is block 4, at byte 2048, and its first
    // four bytes hold the root block, 12. If the fixture's layout moves, the cases would damage
    // the wrong bytes.
    ASSERT_EQ(mdxtest::u32At(sound, 4 * 512), 12u) << "the fixture's root";
    // The undamaged file must pass the same walk, so each refusal below comes from its damage
    // alone.
    ASSERT_NO_THROW(openAndWalk(sound));
    // With 512-byte blocks the root starts at byte 6144 and the first leaf at byte 3072.
    const std::size_t header = 4 * 512, root = 12 * 512, leaf = 6 * 512;
    struct Case {
        const char* name;
        // Each damage edits a copy of the sound bytes in place, and the lambdas capture the
        // offsets by value.
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } cases[] = {
        {"page size not a multiple of a block", [](auto& b) { storage::putU16(&b[22], 1000); }},
        {"page size zero", [](auto& b) { storage::putU16(&b[22], 0); }},
        {"blocks per page not matching the page size", [](auto& b) { storage::putU16(&b[20], 3); }},
        {"tag count 48", [](auto& b) { storage::putU16(&b[28], 48); }},
        {"tag count 2 with one entry", [](auto& b) { storage::putU16(&b[28], 2); }},
        {"tag header block beyond the file", [](auto& b) { storage::putU32(&b[544], 9999); }},
        {"tag header block inside the header area", [](auto& b) { storage::putU32(&b[544], 2); }},
        {"key longer than its item", [=](auto& b) { storage::putU16(&b[header + 12], 30); }},
        {"item longer than a page", [=](auto& b) { storage::putU16(&b[header + 18], 2000); }},
        {"more keys per node than fit", [=](auto& b) { storage::putU16(&b[header + 14], 200); }},
        {"unknown key type", [=](auto& b) { b[header + 9] = 'X'; }},
        {"numeric key of the wrong length", [=](auto& b) { b[header + 9] = 'N'; }},
        {"root block beyond the file", [=](auto& b) { storage::putU32(&b[header], 4000000000u); }},
        {"root is the tag header", [=](auto& b) { storage::putU32(&b[header], 4); }},
        {"node count over the page", [=](auto& b) { storage::putU32(&b[root], 1000); }},
        {"leaf count over the page", [=](auto& b) { storage::putU32(&b[leaf], 0xFFFFFFFFu); }},
        {"child pointer beyond the file", [=](auto& b) { storage::putU32(&b[root + 8], 777777); }},
        {"child pointer into the header", [=](auto& b) { storage::putU32(&b[root + 8], 1); }},
        {"loop: a branch pointing at itself",
         [=](auto& b) { storage::putU32(&b[root + 8 + 28], 12); }},
        {"header area cut short", [](auto& b) { b.resize(1500); }},
        {"one block left", [](auto& b) { b.resize(512); }},
        {"one byte left", [](auto& b) { b.resize(1); }},
        {"tree pages cut away", [](auto& b) { b.resize(5 * 512); }},
    };
    // Every case starts from a fresh copy, so the damages never add up.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = sound;
        c.damage(bytes);
        try {
            openAndWalk(bytes);
            // Reaching this line means the walk ended without error, which is a failure. An
            // exception other than DbfError escapes and fails the test as well.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.kind(), DbfErrorKind::Corrupt) << c.name << ": " << e.what();
            // The message is one fixed text with the store's name in it, so it does not reveal
            // which number was wrong.
            EXPECT_STREQ(e.what(), "Index file damaged.mdx is corrupted") << c.name;
        }
    }
}

TEST(MdxDamage, ALoopThroughTwoBranchesIsStopped) {
    // Root 12 -> leaf 6; turn leaf 6 into a branch whose only child is the root.
    std::vector<std::uint8_t> bytes = soundFile();
    const std::size_t leaf = 6 * 512;
    // Two blocks from block 6 are cleared, leaving a zero count.
    std::fill(bytes.begin() + leaf, bytes.begin() + leaf + 1024, 0);
    storage::putU32(&bytes[leaf + 8], 12);  // entry 0 pointer, count 0: a branch
    // The path 12 to 6 to 12 never reaches a leaf, so the walk must end with an error instead of
    // running on. Only the error type is checked here.
    EXPECT_THROW(openAndWalk(bytes), DbfError);
}

TEST(MdxDamage, TagDefinitionsThatDoNotFitAreRefused) {
    mdxtest::MemoryTable table{kFields, {}};
    // One empty table and index serve every case, so each refused addTag must leave nothing
    // behind, as the final count checks.
    auto index = openBytes({});
    struct Case {
        const char* name;
        MdxTagDefinition definition;
        const char* message;
    } cases[] = {
        {"name over 10 characters",
         {"ELEVENCHARS", "ID", "", true, true},
         "Index tag name ELEVENCHARS is longer than 10 characters"},
        {"empty name", {"", "ID", "", true, true}, "Cannot find index tag "},
        {"expression over 219 characters",
         {"LONG", std::string(220, 'X'), "", true, true},
         nullptr},
        {"FOR expression over 261 characters",
         {"LONG", "ID", std::string(262, 'X'), true, true},
         nullptr},
        {"a general expression",
         {"UP", "UPPER(NVO)", "", true, true},
         "Index expression UPPER(NVO) is not supported: only a single field name of the table "
         "is indexed"},
        {"a field the table lacks", {"NONE", "NOSUCH", "", true, true}, nullptr},
    };
    // The empty name yields the message with nothing after its trailing space.
    for (const Case& c : cases) {
        try {
            index->addTag(c.definition, table.visible());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DbfError& e) {
            // A case whose message is nullptr only has to throw a DbfError; its text is not
            // compared.
            if (c.message != nullptr) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
            }
        }
    }
    EXPECT_EQ(index->tagCount(), 0u) << "nothing was added";
}

TEST(MdxDamage, A48thTagIsRefusedAndTheFileStaysUsable) {
    mdxtest::MemoryTable table{kFields, {}};
    table.append(table.make({{"ID", "1"}}));
    auto index = openBytes({});
    // The names T100 to T146 are distinct and fit in 10 characters, which makes 47 tags.
    for (int i = 0; i < 47; ++i) {
        index->addTag({"T" + std::to_string(100 + i), "ID", "", true, false}, table.visible());
    }
    EXPECT_EQ(index->tagCount(), 47u);
    try {
        index->addTag({"EXTRA", "ID", "", true, false}, table.visible());
        ADD_FAILURE() << "a 48th tag was accepted";
    } catch (const DbfError& e) {
        EXPECT_STREQ(e.what(), "Index file damaged.mdx has no room for another tag");
    }
    // The tag keeps its name but now indexes NVO, which the reopen checks.
    index->addTag({"T100", "NVO", "", true, false}, table.visible());  // replacing fits
    index->close();
    // Reopening from the closed bytes shows that the full file was written and reads back. The
    // count stays 47, the lower-case name still finds T100, and the last tag still leads to record
    // 1, the table's only record.
    auto again = openBytes(dynamic_cast<MdxMemoryStore&>(index->store()).bytes());
    ASSERT_EQ(again->tagCount(), 47u);
    EXPECT_EQ(again->tagByName("t100")->expression(), "NVO");
    EXPECT_EQ(again->tagAt(46).goFirst(), 1u);
}
