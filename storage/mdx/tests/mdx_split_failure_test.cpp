// A split interrupted at any of its page writes (the write fails: a full disk, an I/O
// error) leaves a tree that holds every key it held before, and the inserted key at most
// once: in the file as the failing write leaves it (what a process killed there leaves
// too), and after a later close of the same index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mdx_test_support.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/engine_error.h"

using namespace storage::mdx;

namespace {

// An index file in memory whose n-th write from the moment it is armed fails (and writes
// nothing); every other write goes through.
class FailingStore final : public MdxPageStore {
  public:
    explicit FailingStore(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    const std::string& name() const override { return name_; }
    bool writable() const override { return true; }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        if (offset >= bytes_.size()) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(length, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t length) override {
        if (armed_ && ++writes_ == failAt_) {
            throw storage::DbfError(storage::DbfErrorKind::Io, "Error writing to file " + name_);
        }
        if (offset + length > bytes_.size()) {
            bytes_.resize(offset + length, 0);
        }
        std::memcpy(bytes_.data() + offset, buffer, length);
    }
    void truncate(std::uint64_t size) override { bytes_.resize(size); }
    void flush() override {}
    bool tryLock(std::uint64_t, std::uint64_t) override { return true; }
    bool tryLockShared(std::uint64_t, std::uint64_t) override { return true; }
    void unlock(std::uint64_t, std::uint64_t) override {}

    // Counts writes from now on; the `failAt`-th fails (0: none).
    void arm(std::size_t failAt) {
        armed_ = true;
        writes_ = 0;
        failAt_ = failAt;
    }
    void disarm() { armed_ = false; }
    std::size_t writes() const { return writes_; }

  private:
    std::string name_ = "SVOGVR.mdx";
    std::vector<std::uint8_t>& bytes_;
    bool armed_ = false;
    std::size_t writes_ = 0;
    std::size_t failAt_ = 0;
};

std::string waterBodyId(int n) {
    char id[24];
    std::snprintf(id, sizeof id, "010100001000000000%05d", n);
    return id;
}

std::span<const std::uint8_t> image(const std::string& record) {
    return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

std::unique_ptr<MdxIndex> openOver(std::unique_ptr<MdxPageStore> store,
                                   const mdxtest::MemoryTable& table) {
    MdxOpenOptions options;
    options.shared = false;
    options.fields = table.fields;
    options.tableName = "SVOGVR";
    return MdxIndex::openStore(std::move(store), options);
}

// A tag "IND" over records with the even IDs 2, 4, ..., 2 x `records` (35 keys to a
// node, so the first leaf is full), then the record with ID 3, whose key goes into the
// first leaf and splits it. Keeps the index bytes as the failure left them and as the
// close left them, and the table with the new record.
struct SplitRun {
    mdxtest::MemoryTable table{mdxtest::layoutOf(mdxtest::kSvogvrFields), {}};
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> atFailure;
    std::size_t writes = 0;
    bool failed = false;

    SplitRun(int records, std::size_t failAt) {
        for (int i = 1; i <= records; ++i) {
            table.append(table.make({{"ID", waterBodyId(2 * i)}}));
        }
        auto store = std::make_unique<FailingStore>(bytes);
        FailingStore& failing = *store;
        auto index = openOver(std::move(store), table);
        index->addTag({"IND", "ID", "", true, true}, table.visible(),
                      static_cast<std::uint32_t>(table.records.size()));
        const std::uint32_t r = table.append(table.make({{"ID", waterBodyId(3)}}));
        failing.arm(failAt);
        try {
            index->updateForRecord(r, {}, image(table.records.back()));
        } catch (const storage::DbfError&) {
            failed = true;
        }
        writes = failing.writes();
        atFailure = bytes;
        failing.disarm();  // room again: closing writes what it still holds
        index->close();
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        s += l + "\n";
    }
    return s;
}

// The tag over `bytes` holds every record of `table` but the last (the new one) in
// order, and the last one's key at most once in its place; tree and records check sound.
void expectEveryKey(mdxtest::MemoryTable table, const std::vector<std::uint8_t>& bytes,
                    const std::string& where) {
    auto index = openOver(std::make_unique<MdxMemoryStore>("SVOGVR.mdx", bytes), table);
    MdxTag& tag = index->tagAt(0);
    std::vector<std::uint32_t> walked;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        walked.push_back(r);
    }
    // The new record's key (ID 3) follows the key of record 1 (ID 2).
    const auto newRecord = static_cast<std::uint32_t>(table.records.size());
    const bool hasNew = std::count(walked.begin(), walked.end(), newRecord) == 1;
    std::vector<std::uint32_t> expected{1};
    if (hasNew) {
        expected.push_back(newRecord);
    }
    for (std::uint32_t r = 2; r < newRecord; ++r) {
        expected.push_back(r);
    }
    EXPECT_EQ(walked, expected) << where;
    if (!hasNew) {
        table.records.pop_back();  // the table as it is with the record taken back
    }
    std::vector<std::string> problems = checkTagTree(tag);
    for (auto& p :
         checkTagRecords(tag, table.visible(), static_cast<std::uint32_t>(table.records.size()))) {
        problems.push_back(p);
    }
    EXPECT_EQ(joined(problems), "") << where;
}

}  // namespace

TEST(MdxSplitFailure, EveryKeyStaysReachableWhicheverWriteOfASplitFails) {
    struct Case {
        const char* name;
        int records;
    };
    const Case cases[] = {
        {"a leaf under the root", 36},
        {"a leaf and the root above it", 35 * 35},
        {"a leaf and its branch under the root", 35 * 35 + 1},
    };
    for (const Case& c : cases) {
        const SplitRun whole(c.records, 0);
        ASSERT_FALSE(whole.failed) << c.name;
        ASSERT_GE(whole.writes, 3u) << c.name << ": a split writes two pages and a parent";
        for (std::size_t failAt = 1; failAt <= whole.writes; ++failAt) {
            SplitRun run(c.records, failAt);
            const std::string where =
                std::string(c.name) + ", write " + std::to_string(failAt) + " failing";
            ASSERT_TRUE(run.failed) << where;
            expectEveryKey(run.table, run.atFailure, where + ", file at the failure");
            expectEveryKey(run.table, run.bytes, where + ", file after the close");
        }
    }
}
