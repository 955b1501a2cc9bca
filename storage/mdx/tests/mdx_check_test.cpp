// The consistency checks the maintenance tool reports: a sound tag passes, and each kind
// of disagreement between tag and table, or inside the tree, is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "mdx_test_support.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/le_bytes.h"

using namespace storage::mdx;

namespace {

// Holds one tag, IND on INN, over 100 records, built in a memory store from the table's visible
// records. The record scan in all() visits every record, deleted ones too, numbered from 1.
struct Checked {
    mdxtest::MemoryTable table{mdxtest::layoutOf(mdxtest::kInnFields), {}};
    std::unique_ptr<MdxIndex> index;

    explicit Checked(bool unique) {
        for (int i = 0; i < 100; ++i) {
            char inn[16];
            // i % 40 repeats each key two or three times, so a unique tag has duplicates to drop.
            std::snprintf(inn, sizeof inn, "77%08d", i % 40);  // keys repeat
            std::string r = table.make({{"INN", inn}});
            // Records 1, 10, 19 and so on up to 100 (those whose i divides by 9) are marked
            // deleted.
            r[0] = i % 9 == 0 ? '*' : ' ';
            table.append(r);
        }
        MdxOpenOptions o;
        o.shared = false;
        o.fields = table.fields;
        index = MdxIndex::openStore(std::make_unique<MdxMemoryStore>("inn.mdx"), o);
        index->addTag({"IND", "INN", "", true, unique}, table.visible());
    }
    storage::DbfRecordScan all() const {
        return [this](const storage::DbfRecordVisitor& visit) {
            for (std::size_t i = 0; i < table.records.size(); ++i) {
                visit(static_cast<std::uint32_t>(i + 1), table.records[i].data());
            }
        };
    }
    // Tree problems come first, then the disagreements between tag and records.
    std::vector<std::string> problems() {
        MdxTag& tag = index->tagAt(0);
        std::vector<std::string> p = checkTagTree(tag);
        for (auto& q :
             checkTagRecords(tag, all(), static_cast<std::uint32_t>(table.records.size()))) {
            p.push_back(q);
        }
        return p;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        s += l + "\n";
    }
    return s;
}

}  // namespace

TEST(MdxCheck, SoundTagsPassAndEachDisagreementIsNamed) {
    struct Case {
        const char* name;
        bool unique;
        std::function<void(Checked&)> damage;
        const char* expected;  // part of a reported problem; nullptr: no problem
    } cases[] = {
        {"sound tag with duplicates and deleted records", false, [](Checked&) {}, nullptr},
        {"sound unique tag", true, [](Checked&) {}, nullptr},
        {"a record deleted after the build keeps its entry", true,
         [](Checked& c) { c.table.records[2][0] = '*'; }, nullptr},
        {"a record whose key changed behind the index's back", false,
         [](Checked& c) { c.table.records[4].replace(1, 12, "999999999999"); },
         "which does not give that key"},
        {"a record appended without its key", false,
         [](Checked& c) {
             // Record 101 gets a key the tag never saw.
             c.table.append(c.table.make({{"INN", "5001"}}));
         },
         "is missing"},
        {"a unique key held by a higher record", true,
         [](Checked& c) { c.table.records[0][0] = ' '; }, "not by the lowest record"},
        {"an entry beyond the table", false, [](Checked& c) { c.table.records.resize(97); },
         "beyond the table"},
        {"a branch key that is not its child's greatest", false,
         [](Checked& c) {
             MdxTag& tag = c.index->tagAt(0);
             // Byte 8+4 is the first byte of the root's first key, after its 4-byte pointer; every
             // key here begins with '7'.
             auto root = c.index->readPage(tag.header().rootBlock);
             root[8 + 4] = '0';  // first branch key now sorts below its leaf's keys
             c.index->writePage(tag.header().rootBlock, root);
         },
         "is not the greatest key below it"},
        // a walk along the tag stops there as if the tag ended
        {"a leaf entry without a record number", false,
         [](Checked& c) {
             MdxTag& tag = c.index->tagAt(0);
             // The root's first item begins with its child page number at byte 8; in the leaf, the
             // same offset holds the first entry's record number.
             const std::uint32_t leafBlock = storage::getU32(
                 c.index->readPage(tag.header().rootBlock).data() + 8);  // the first child
             auto leaf = c.index->readPage(leafBlock);
             storage::putU32(leaf.data() + 8, 0);
             c.index->writePage(leafBlock, leaf);
         },
         "has record number 0"},
    };
    for (const Case& c : cases) {
        Checked checked(c.unique);
        // Each case damages a fresh fixture. Undeleting record 1, for instance, leaves its key
        // held in the unique tag by a higher record with the same key, such as 41. Cutting the
        // table to 97 records leaves entries for records past the end.
        c.damage(checked);
        const std::vector<std::string> problems = checked.problems();
        // A null expectation requires no problems at all; otherwise the expected words need only
        // appear somewhere in the joined report.
        if (c.expected == nullptr) {
            EXPECT_TRUE(problems.empty()) << c.name << ":\n" << joined(problems);
        } else {
            EXPECT_NE(joined(problems).find(c.expected), std::string::npos) << c.name << ":\n"
                                                                            << joined(problems);
        }
    }
}
