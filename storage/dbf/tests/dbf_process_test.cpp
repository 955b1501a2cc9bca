// Sharing between real processes: concurrent appends, the locks of each protocol, and the
// open modes and maintenance while another process holds the table. The other processes are
// this test program run again for one of its disabled tests (storage/tests/child_process.h);
// the two sides meet through files in the test's folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_table.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"
#include "storage/tests/child_process.h"

namespace storage {
namespace {

using dbftest::errorOf;
using dbftest::TempDir;

// How long either side waits for the other's signal file before giving up.
constexpr auto kPatience = std::chrono::seconds(60);

// An unset variable reads as an empty string, which HoldTable takes as an unshared open with no
// lock.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// These are the names children receive in PROCESS_PROTOCOL and that protocolNamed maps back; the
// lock test also runs over every entry.
const std::vector<std::pair<const char*, DbfLockProtocol>> kProtocols = {
    {"Default", DbfLockProtocol::Default},
    {"FoxLock", DbfLockProtocol::FoxLock},
    {"DB4Lock", DbfLockProtocol::DB4Lock},
    {"ClipLock", DbfLockProtocol::ClipLock},
};

DbfLockProtocol protocolNamed(const std::string& name) {
    for (const auto& [known, protocol] : kProtocols) {
        if (name == known) {
            return protocol;
        }
    }
    // An unknown name throws instead of falling back to a default protocol.
    throw std::runtime_error("no protocol " + name);
}

// Child: opens the table (PROCESS_SHARED "1" or "0") and, under PROCESS_PROTOCOL, takes the
// lock PROCESS_LOCK names ("record" 5, "header", "file" or none), then writes "held" (or
// "refused" when the open or the lock failed) to PROCESS_READY and keeps everything until
// PROCESS_RELEASE exists.
TEST(DbfProcessChild, DISABLED_HoldTable) {
    std::string outcome = "refused";
    DbfTable table(env("PROCESS_TABLE"), env("PROCESS_SHARED") == "1", true,
                   protocolNamed(env("PROCESS_PROTOCOL")));
    try {
        table.open();
        const std::string lock = env("PROCESS_LOCK");
        // Any other lock name, the empty one included, takes no lock and counts as held.
        const bool locked = lock == "record"   ? table.lockRecord(5)
                            : lock == "header" ? table.lockHeader()
                            : lock == "file"   ? table.lockFile()
                                               : true;
        // A lock call that returns false means another process has the lock.
        outcome = locked ? "held" : "refused: the lock is taken";
    } catch (const DbfError& error) {
        // An open that throws, for example because another process has the table alone, is
        // reported with its error text.
        outcome = std::string("refused: ") + error.what();
    }
    // The outcome is written under a temporary name and then renamed, so the parent never reads a
    // half-written answer.
    dbftest::writeText(env("PROCESS_READY") + ".part", outcome);
    std::filesystem::rename(env("PROCESS_READY") + ".part", env("PROCESS_READY"));
    // The table and its locks stay held until the parent creates the release file; the child fails
    // if that takes longer than kPatience.
    ASSERT_TRUE(storagetest::waitForFile(env("PROCESS_RELEASE"), kPatience));
}

// Child: once PROCESS_GO exists, appends PROCESS_COUNT records "<PROCESS_WHO><n>" through a
// shared open of the table.
TEST(DbfProcessChild, DISABLED_Append) {
    DbfHandler table(env("PROCESS_TABLE"), true, true);
    table.open();
    const std::string who = env("PROCESS_WHO");
    const int count = std::stoi(env("PROCESS_COUNT"));
    // All children wait for the same go file, so their appends overlap instead of running one
    // after another.
    ASSERT_TRUE(storagetest::waitForFile(env("PROCESS_GO"), kPatience));
    for (int i = 0; i < count; ++i) {
        table.blankRecord();
        table.setText(1, who + std::to_string(i));
        // V holds i + 0.5, which N(9,1) stores exactly; the parent checks it against the number in
        // the ID.
        table.setNumber(2, i + 0.5);
        // Cyrillic text in T shows whether non-ASCII bytes survive concurrent appends.
        table.setText(3, "текст " + std::to_string(i));
        table.append();
    }
}

// Another process holding the table (and a lock of it) while it lives.
class TableHolder {
  public:
    // Spawns the child and blocks until it answers through the ready file, so the lock is already
    // held or refused when construction ends.
    TableHolder(const TempDir& dir, const std::string& table, bool shared,
                const char* protocol = "Default", const char* lock = "")
        : release_(dir.file("release-" + std::to_string(++count_))) {
        const std::string ready = dir.file("ready-" + std::to_string(count_));
        child_ = storagetest::spawnChild("DbfProcessChild", "HoldTable",
                                         {{"PROCESS_TABLE", table},
                                          {"PROCESS_SHARED", shared ? "1" : "0"},
                                          {"PROCESS_PROTOCOL", protocol},
                                          {"PROCESS_LOCK", lock},
                                          {"PROCESS_READY", ready},
                                          {"PROCESS_RELEASE", release_}});
        // A ChildId of -1 means the child never started. If no answer comes within kPatience, the
        // outcome is "" (see outcome()).
        outcome_ = child_ == -1 ? "not started" : storagetest::waitForText(ready, kPatience);
        holding_ = outcome_ == "held";
    }
    // Creating the release file lets the child close the table. Waiting for the child means the
    // table is free again when the destructor returns.
    ~TableHolder() {
        dbftest::writeText(release_, "");
        if (child_ != -1) {
            storagetest::waitChild(child_);
        }
    }
    // Not copyable, since each holder owns one child and one release file.
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    bool holding() const { return holding_; }
    // "held", or why not: "refused: " and the child's error, "not started", or "" (no answer).
    const std::string& outcome() const { return outcome_; }

  private:
    static inline int count_ = 0;  // names the files of each holder
    std::string release_;
    storagetest::ChildId child_ = -1;
    std::string outcome_;
    bool holding_ = false;
};

// Writes records with IDs "r1", "r2" and so on, leaving V and T blank; the handler closes the file
// when it goes out of scope.
std::string makeTable(const TempDir& dir, const std::string& name, int records) {
    const std::string path = dir.file(name);
    DbfTableBuilder::create(path, {{"ID", 'C', 10, 0}, {"V", 'N', 9, 1}, {"T", 'C', 20, 0}});
    DbfHandler table(path, false, true);
    table.open();
    for (int i = 1; i <= records; ++i) {
        table.blankRecord();
        table.setText(1, "r" + std::to_string(i));
        table.append();
    }
    return path;
}

TEST(DbfProcesses, TwoConcurrentAppendersLoseNothing) {
    TempDir dir;
    const std::string path = makeTable(dir, "W.DBF", 0);
    constexpr int kRows = 5000;
    std::vector<storagetest::ChildId> children;
    for (const char* who : {"A", "B"}) {
        children.push_back(storagetest::spawnChild("DbfProcessChild", "Append",
                                                   {{"PROCESS_TABLE", path},
                                                    {"PROCESS_WHO", who},
                                                    {"PROCESS_COUNT", std::to_string(kRows)},
                                                    {"PROCESS_GO", dir.file("go")}}));
    }
    // The go file is written after both spawns, so the two children start appending at the same
    // moment.
    dbftest::writeText(dir.file("go"), "");
    for (const storagetest::ChildId child : children) {
        ASSERT_NE(child, -1);
        EXPECT_EQ(storagetest::waitChild(child), 0);
    }

    DbfHandler table(path, true, false);
    table.open();
    table.setUseDeleted(true);
    // Both children's records must all be present: 2 × 5000 = 10000.
    ASSERT_EQ(table.recordCount(), 2u * kRows);
    std::set<std::string> seen;
    for (std::uint32_t n = 1; n <= table.recordCount(); ++n) {
        table.go(static_cast<std::int32_t>(n));
        ASSERT_FALSE(table.isDeleted()) << n;
        const std::string id = table.text(1);
        ASSERT_GE(id.size(), 2u) << n;
        // The ID is the writer's letter followed by the index, so "B4321" gives "4321".
        const std::string i = id.substr(1);
        // V must match the same index (4321.5), which shows that no record mixes fields from two
        // writers.
        ASSERT_EQ(table.number(2), std::stoi(i) + 0.5) << id;
        ASSERT_EQ(table.text(3), "текст " + i) << id;
        // A false second from insert means an ID appeared twice.
        ASSERT_TRUE(seen.insert(id).second) << "twice: " << id;
    }
    // Closed first, so the raw bytes are read after this handler has let go of the file.
    table.close();
    const auto bytes = dbftest::readFile(path);
    // The dBase header: 32 bytes, then one 32-byte descriptor for each of the three fields, then a
    // terminator byte, 129 bytes in all.
    const std::size_t header = 32 * 3 + 33;
    // Each record takes 40 bytes, one deletion flag plus 10 + 9 + 20 field bytes; the final byte
    // ends the file. That gives 129 + 400000 + 1.
    EXPECT_EQ(bytes.size(), header + 2u * kRows * 40 + 1);
    // Bytes 4 to 7 of the header hold the record count, little-endian.
    EXPECT_EQ(getU32(&bytes[4]), 2u * kRows);
}

// Each protocol's record, header and file locks, held by another process, as a table of
// the same protocol sees them.
TEST(DbfProcesses, LocksOfEachProtocolHoldAgainstAnotherProcess) {
    TempDir dir;
    const std::string path = makeTable(dir, "L.DBF", 9);
    // Each row names the lock the other process holds and which of our four lock attempts should
    // succeed.
    struct Expected {
        const char* lock;
        bool record5, record6, header, file;  // whether we get them
    };
    // With record 5 held, record 5 and the file are refused. With the header held, the header and
    // the file are refused. With the file held, every lock is refused.
    const Expected expectations[] = {
        {"record", false, true, true, false},
        {"header", true, true, false, false},
        {"file", false, false, false, false},
    };
    for (const auto& [name, protocol] : kProtocols) {
        for (const Expected& e : expectations) {
            // Each case gets a fresh holder, so only that one lock is held elsewhere. The holder
            // releases it when the iteration ends.
            TableHolder holder(dir, path, true, name, e.lock);
            ASSERT_TRUE(holder.holding()) << name << " " << e.lock << ": " << holder.outcome();
            DbfTable table(path, true, true, protocol);
            table.open();
            // A granted lock is dropped at once, so it cannot affect the next attempt in the same
            // case.
            auto got = [&](bool locked) {
                if (locked) {
                    table.unlockTable();
                }
                return locked;
            };
            const std::string what = std::string(name) + ", " + e.lock + " held elsewhere: ";
            EXPECT_EQ(got(table.lockRecord(5)), e.record5) << what << "record 5";
            EXPECT_EQ(got(table.lockRecord(6)), e.record6) << what << "record 6";
            EXPECT_EQ(got(table.lockHeader()), e.header) << what << "header";
            EXPECT_EQ(got(table.lockFile()), e.file) << what << "file";
        }
    }
}

TEST(DbfProcesses, OpenModesAndMaintenanceWhileAnotherProcessHoldsTheTable) {
    TempDir dir;
    const std::string path = makeTable(dir, "M.DBF", 2);
    {
        DbfHandler table(path, false, true);
        table.open();
        table.go(1);
        // Record 1 is deleted so that pack has something to remove at the end.
        table.markDeleted();
    }
    // A snapshot that shows the refused pack and zap changed no byte.
    const auto before = dbftest::readFile(path);
    const std::string denied = "File " + path + " is in use by another workstation or program";
    {
        TableHolder holder(dir, path, true);
        ASSERT_TRUE(holder.holding());
        DbfHandler exclusive(path, false, true);
        // An exclusive open is refused while another process has the table open shared.
        EXPECT_EQ(errorOf([&] { exclusive.open(); }), denied)
            << "exclusive open (and so pack and zap) while another process reads";
        DbfHandler shared(path, true, true);
        ASSERT_NO_THROW(shared.open());
        // A shared open may not pack or zap, and each refusal has its own message.
        EXPECT_EQ(errorOf([&] { shared.pack(); }), "Pack requires full access to file " + path);
        EXPECT_EQ(errorOf([&] { shared.zap(); }), "Zap requires full access to file " + path);
        shared.close();
        EXPECT_EQ(dbftest::readFile(path), before);
    }
    {
        // Now the holder has the table alone, so neither a shared nor an exclusive open may join
        // it.
        TableHolder holder(dir, path, false);
        ASSERT_TRUE(holder.holding());
        DbfTable shared(path, true, false);
        EXPECT_EQ(errorOf([&] { shared.open(); }), denied)
            << "shared open while another process has the table alone";
        DbfTable exclusive(path, false, true);
        EXPECT_EQ(errorOf([&] { exclusive.open(); }), denied);
    }
    // Once both holders are gone, an exclusive open succeeds, and pack removes deleted record 1,
    // leaving "r2" as record 1.
    DbfHandler table(path, false, true);
    table.open();
    table.pack();
    ASSERT_EQ(table.recordCount(), 1u);
    table.go(1);
    EXPECT_EQ(table.text(1), "r2");
}

}  // namespace
}  // namespace storage
