// Several real processes on one index file: the index-file lock with its retries, and
// concurrent appenders and rewriters keeping the tag sound. The children are this test
// program run again with a switch (a disabled test selected by name).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "mdx_dbf_file.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag_check.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/child_process.h"

using namespace storagetest;
using namespace storage::mdx;

namespace {

// The one field layout shared by the parent and every child process.
const auto kFields = mdxtest::layoutOf(mdxtest::kSvogvrFields);

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable reads as an empty string.
    return v ? v : "";
}

MdxOpenOptions sharedOptions() {
    MdxOpenOptions options;
    options.shared = true;
    options.fields = kFields;
    return options;
}

std::string idOf(char who, int n) {
    char id[24];
    // The letter names the writer and the number is its step, zero-padded to 22 digits: idOf('A',
    // 7) is A, then 21 zeros, then 7.
    std::snprintf(id, sizeof id, "%c%022d", who, n);
    return id;
}

}  // namespace

// Child: holds the index lock until the parent asks it to let go.
TEST(MdxChild, DISABLED_HoldLock) {
    auto index = MdxIndex::open(env("MDX_INDEX"), sharedOptions());
    index->lock();
    // The ready file tells the parent the lock is held; the hold time starts only once the release
    // file appears.
    mdxtest::writeFile(env("MDX_READY"), {});
    ASSERT_TRUE(waitForFile(env("MDX_RELEASE"), std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(env("MDX_HOLD_MS"))));
    index->unlock();
}

// Child: appends records and rewrites some of its own, each under the index lock, with
// the index open all along.
TEST(MdxChild, DISABLED_AppendAndRewrite) {
    auto index = MdxIndex::open(env("MDX_INDEX"), sharedOptions());
    mdxtest::DbfFile table(env("MDX_TABLE"), kFields);
    mdxtest::MemoryTable maker{kFields, {}};
    const char who = env("MDX_WHO")[0];
    std::vector<std::uint32_t> mine;
    for (int i = 0; i < std::stoi(env("MDX_COUNT")); ++i) {
        // The table change and the index update both happen inside one hold of the lock, so no
        // other child's update falls between them.
        index->lock();
        // Every fifth step (i = 4, 9, ...) rewrites one of this child's records. Steps 0 to 3
        // always append first, so mine is never empty when drawn from.
        if (i % 5 == 4) {
            const std::uint32_t r = mine[static_cast<std::size_t>(i) % mine.size()];
            const std::string before = table.read(r);
            // Adding 32 to an upper-case letter gives its lower-case form, so rewritten IDs never
            // equal appended ones.
            const std::string after = maker.make({{"ID", idOf(static_cast<char>(who + 32), i)}});
            table.rewrite(r, after);
            index->updateForRecord(
                r, {reinterpret_cast<const std::uint8_t*>(before.data()), before.size()},
                {reinterpret_cast<const std::uint8_t*>(after.data()), after.size()});
        } else {
            const std::string record = maker.make({{"ID", idOf(who, i)}});
            const std::uint32_t r = table.append(record);
            mine.push_back(r);
            index->updateForRecord(
                r, {}, {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
        }
        index->unlock();
    }
    index->close();
}

TEST(MdxSharing, ALockHeldElsewhereIsRetriedThenRefused) {
    mdxtest::TempDir dir;
    const std::string path = dir.file("SVOGVR.mdx");
    // Creates the empty index file and closes it, so both child and parent open an existing file.
    MdxIndex::open(path,
                   [] {
                       auto o = sharedOptions();
                       o.createIfMissing = true;
                       return o;
                   }())
        ->close();
    const auto child = spawnChild("MdxChild", "HoldLock",
                                  {{"MDX_INDEX", path},
                                   {"MDX_READY", dir.file("ready")},
                                   {"MDX_RELEASE", dir.file("release")},
                                   {"MDX_HOLD_MS", "300"}});
    // The parent must not try the lock before the child holds it.
    ASSERT_TRUE(waitForFile(dir.file("ready"), std::chrono::seconds(30)));

    auto options = sharedOptions();
    // With only 30 ms of patience, the lock is refused while the child holds it.
    options.lockPatience = std::chrono::milliseconds(30);
    auto impatient = MdxIndex::open(path, options);
    try {
        impatient->lock();
        ADD_FAILURE() << "the lock was granted while another process held it";
    } catch (const storage::DbfError& e) {
        EXPECT_EQ(e.kind(), storage::DbfErrorKind::LockConflict);
        EXPECT_EQ(std::string(e.what()), "Can not Lock file " + path);
    }

    // The child lets go 300 ms after being asked: the default 100 x 50 ms retries wait.
    auto patient = MdxIndex::open(path, sharedOptions());
    mdxtest::writeFile(dir.file("release"), {});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(patient->lock());
    // The child sleeps 300 ms after seeing the release file, so a grant in under 200 ms would mean
    // the lock was never waited for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    patient->unlock();
    EXPECT_EQ(waitChild(child), 0);
}

TEST(MdxSharing, FourProcessesAppendingAndRewritingKeepTheTagSound) {
    mdxtest::TempDir dir;
    const std::string table = dir.file("SVOGVR.DBF");
    const std::string indexPath = dir.file("SVOGVR.mdx");
    mdxtest::MemoryTable start{kFields, {}};
    for (int i = 0; i < 30; ++i) {
        start.append(start.make({{"ID", idOf('S', i)}}));
    }
    mdxtest::writeDbf(table, kFields, start.records);
    {
        auto o = sharedOptions();
        o.createIfMissing = true;
        auto index = MdxIndex::open(indexPath, o);
        // The unique tag starts from 30 records with distinct IDs.
        index->addTag({"IND", "ID", "", true, true}, start.visible(), 30);
        index->close();
    }
    constexpr int kPerChild = 120;
    std::vector<storagetest::ChildId> children;
    for (const char* who : {"A", "B", "C", "D"}) {
        children.push_back(spawnChild("MdxChild", "AppendAndRewrite",
                                      {{"MDX_INDEX", indexPath},
                                       {"MDX_TABLE", table},
                                       {"MDX_WHO", who},
                                       {"MDX_COUNT", std::to_string(kPerChild)}}));
    }
    for (const auto child : children) {
        EXPECT_EQ(waitChild(child), 0);
    }
    mdxtest::DbfFile file(table, kFields);
    // Each child rewrites on 24 of its 120 steps and appends on the other 96, so four children add
    // 384 records to the 30, for 414 in all.
    const std::uint32_t appended = 4 * (kPerChild - kPerChild / 5);
    ASSERT_EQ(file.count(), 30u + appended);
    auto index = MdxIndex::open(indexPath, sharedOptions());
    MdxTag& tag = *index->tagByName("IND");
    for (const std::string& p : checkTagTree(tag)) {
        ADD_FAILURE() << p;
    }
    for (const std::string& p : checkTagRecords(tag, file.all(), file.count())) {
        ADD_FAILURE() << p;
    }
    std::uint32_t entries = 0;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        ++entries;
    }
    // IDs are distinct across children and steps, so the unique tag must hold one entry per
    // record.
    EXPECT_EQ(entries, file.count()) << "every row is in the tag";
}
