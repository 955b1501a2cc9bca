// A process killed (SIGKILL) in the middle of an append or a record write: the writer is this
// test program run again for a disabled test, under a tracer that kills it as it enters its
// n-th pwrite, for n = 1, 2, ... until the change runs to its end (the record, the table's
// header, the key pages of each tag, a leaf split's new pages and its parent). After each kill
// another process opens the table for writing, which puts right what the kill left: every tag
// then holds the changed record's keys exactly (or, when the record never reached the table,
// none of them), every other record is as it was, no work file is left beside the table,
// and Free Pascal's TDbf walks every tag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "mdx_dbf_file.h"
#include "mdx_test_support.h"
#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/tests/killed_at_call.h"

using namespace storage;
using namespace storage::mdx;

namespace {

// ID C(12) with the unique tag IND, NAME C(20) with the tag NM; 300 records built into full
// leaves (62 keys of IND, 41 of NM a page), so that a key entered in the middle splits a leaf
// and keys after the last one go into the last leaf, which has room.
const auto kFields = mdxtest::layoutOf("ID,C,12,0;NAME,C,20,0;");
constexpr std::uint32_t kRecords = 300;

using mdxtest::idOf;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct Change {
    const char* name;
    std::uint32_t record;  // the record written; kRecords + 1 for an append
    const char* id;
    const char* text;
    bool splits;  // the change splits a leaf of IND
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

const Change kChanges[] = {
    {"append", kRecords + 1, "000000000999", "zz appended", false},
    {"replace", 150, "000000000999", "zz replaced", false},
    {"appendSplittingALeaf", kRecords + 1, "000000000003", "zz appended", true},
};

const Change& changeNamed(const std::string& name) {
    for (const Change& change : kChanges) {
        if (name == change.name) {
            return change;
        }
    }
    return kChanges[0];
}

std::vector<std::string> fixtureRecords() {
    const mdxtest::MemoryTable maker{kFields, {}};
    std::vector<std::string> records;
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
        records.push_back(maker.make(
            {{"ID", idOf(static_cast<int>(i) * 2)}, {"NAME", "name " + std::to_string(i % 7)}}));
    }
    return records;
}

std::string changedRecord(const Change& change) {
    const mdxtest::MemoryTable maker{kFields, {}};
    return maker.make({{"ID", change.id}, {"NAME", change.text}});
}

// The names in the folder other than the table and its index.
std::vector<std::string> strayFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "T.DBF" && name != "T.mdx") {
            names.push_back(name);
        }
    }
    return names;
}

// Entries TDbf walks in `tag`; -1 when it refuses the files.
int peerEntries(const mdxtest::TempDir& dir, const std::string& tag) {
    const std::string keys = dir.path() + "-keys.txt";
    const std::string out = dir.path() + "-peer.txt";
    mdxtest::writeFile(keys, {});
    const std::string command = "'" + mdxtest::peer() + "' dump '" + dir.path() + "/' T.DBF " +
                                tag + " '" + keys + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    int entries = 0;
    for (std::string line; std::getline(in, line);) {
        entries += line.rfind("R ", 0) == 0;
    }
    std::filesystem::remove(keys);
    std::filesystem::remove(out);
    return status == 0 ? entries : -1;
}

}  // namespace

// Child: opens the table with its production index and makes the change MDX_CHANGE names.
TEST(MdxKilledWriteChild, DISABLED_Change) {
    const Change& change = changeNamed(env("MDX_CHANGE"));
    DbfHandler table(env("MDX_TABLE"), true, true);
    table.open();
    ASSERT_NE(attachProductionIndex(table, ProductionIndexUse::Maintain), nullptr);
    if (change.record <= kRecords) {
        table.go(static_cast<std::int32_t>(change.record));
    } else {
        table.blankRecord();
    }
    table.setText(1, change.id);
    table.setText(2, change.text);
    if (change.record <= kRecords) {
        table.replace(static_cast<std::int32_t>(change.record));
    } else {
        table.append();
    }
    dynamic_cast<MdxIndexSet*>(table.indexSet())->closeAll();
    table.closeReporting();
}

class MdxKilledWrite : public ::testing::TestWithParam<Change> {};

TEST_P(MdxKilledWrite, AtEachWriteLeavesTheRecordWithExactlyItsKeys) {
    const Change& change = GetParam();
    mdxtest::TempDir dir;
    const std::string tablePath = dir.file("T.DBF");
    const std::string indexPath = dir.file("T.mdx");
    const std::vector<std::string> records = fixtureRecords();
    mdxtest::writeDbf(tablePath, kFields, records);
    {
        MdxOpenOptions options;
        options.shared = false;
        options.createIfMissing = true;
        options.fields = kFields;
        auto index = MdxIndex::open(indexPath, options);
        const mdxtest::MemoryTable rows{kFields, records};
        index->addTag({"IND", "ID", "", true, true}, rows.visible());
        index->addTag({"NM", "NAME", "", true, false}, rows.visible());
        index->close();
    }
    const auto oldTable = mdxtest::readFile(tablePath);
    const auto oldIndex = mdxtest::readFile(indexPath);
    const std::string changed = changedRecord(change);
    const std::vector<std::string> child{
        std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
        "--gtest_filter=MdxKilledWriteChild.DISABLED_Change", "--gtest_brief=1"};

    int killed = 0;
    for (int n = 1;; ++n) {
        mdxtest::writeFile(tablePath, oldTable);
        mdxtest::writeFile(indexPath, oldIndex);
        int status = 0;
        const bool wasKilled = storagetest::runKilledAtCall(
            child, {{"MDX_TABLE", tablePath}, {"MDX_CHANGE", change.name}},
            storagetest::isPositionedWriteCall, n, &status);
        const std::string when = std::string(change.name) + " killed at write " + std::to_string(n);
        if (!wasKilled) {
            ASSERT_EQ(status, 0) << change.name << " ran to its end";
            const auto grown = mdxtest::readFile(indexPath).size() - oldIndex.size();
            EXPECT_EQ(grown >= 2048, change.splits)
                << change.name << " grew the index by " << grown;
        } else {
            ++killed;
            // another process opens the table for writing
            DbfHandler table(tablePath, true, true);
            table.open();
            ASSERT_NE(attachProductionIndex(table, ProductionIndexUse::Maintain), nullptr) << when;
            dynamic_cast<MdxIndexSet*>(table.indexSet())->closeAll();
            table.closeReporting();
        }

        DbfHandler table(tablePath, true, false);
        table.open();
        const std::uint32_t count = table.recordCount();
        ASSERT_TRUE(count == kRecords || count == kRecords + 1) << when << ": " << count;
        const auto& head = table.headerBytes();
        EXPECT_EQ(head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24, static_cast<int>(count))
            << when << ": the header's record count";
        std::string image(records[0].size(), ' ');
        for (std::uint32_t r = 1; r <= count; ++r) {
            table.readRecordInto(r, image.data());
            if (r == change.record) {
                EXPECT_TRUE(image == changed || (r <= kRecords && image == records[r - 1]))
                    << when << ": record " << r << " is neither the old nor the new one";
            } else {
                EXPECT_EQ(image, records[r - 1]) << when << ": record " << r;
            }
        }
        if (!wasKilled) {
            table.readRecordInto(change.record, image.data());
            EXPECT_EQ(image, changed) << change.name;
        }
        MdxOpenOptions options;
        options.readWrite = false;
        options.fields = kFields;
        auto index = MdxIndex::open(indexPath, options);
        EXPECT_FALSE(index->notedChange().has_value()) << when;
        ASSERT_EQ(index->tagCount(), 2u) << when;
        for (std::size_t t = 0; t < index->tagCount(); ++t) {
            MdxTag& tag = index->tagAt(t);
            EXPECT_EQ(checkTagTree(tag), std::vector<std::string>{}) << when;
            EXPECT_EQ(checkTagRecords(tag, table.recordScan(true), count),
                      std::vector<std::string>{})
                << when;
            EXPECT_EQ(peerEntries(dir, tag.name()), static_cast<int>(count))
                << when << ": TDbf in tag " << tag.name();
        }
        EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{}) << when;
        if (!wasKilled) {
            break;
        }
    }
    EXPECT_GE(killed, 5) << "the note, the record, the header and the keys were each reached";
}

INSTANTIATE_TEST_SUITE_P(Changes, MdxKilledWrite, ::testing::ValuesIn(kChanges),
                         [](const auto& parameter) { return std::string(parameter.param.name); });
