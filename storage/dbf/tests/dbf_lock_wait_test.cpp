// How a writer waits for a lock another open of the table holds: it gets the lock once the
// other lets go, tells the waiting hook from the set moment on, gives up when the hook says
// so or its patience ends, and then names the table and who holds it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_lock_wait.h"
#include "storage/dbf/dbf_table.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"

namespace storage {
namespace {

using dbftest::TempDir;

// The process's policy for one test, and the hook's calls.
class LockWait : public ::testing::Test {
  protected:
    void TearDown() override { setDbfLockWaitPolicy({}); }

    void wait(std::chrono::milliseconds patience, bool hookAllows) {
        DbfLockWaitPolicy policy;
        policy.patience = patience;
        policy.hookAfter = std::chrono::milliseconds(20);
        policy.hook = [this, hookAllows](const std::string& file,
                                         std::chrono::milliseconds waited) {
            ++hookCalls_;
            hookFile_ = file;
            EXPECT_GE(waited.count(), 20);
            return hookAllows;
        };
        setDbfLockWaitPolicy(std::move(policy));
    }

    std::string makeTable() {
        const std::string path = dir_.file("W.DBF");
        DbfTableBuilder::create(path, {{"ID", 'C', 10, 0}});
        return path;
    }

    TempDir dir_;
    std::atomic<int> hookCalls_{0};
    std::string hookFile_;
};

TEST_F(LockWait, AnAppendWaitsForTheHeaderLockAndGetsItWhenTheOtherLetsGo) {
    const std::string path = makeTable();
    wait(std::chrono::milliseconds(20000), true);
    DbfTable holder(path, true, true);
    holder.open();
    ASSERT_TRUE(holder.lockHeader());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.unlockTable();
    });
    DbfHandler writer(path, true, true);
    writer.open();
    writer.blankRecord();
    writer.setText(1, "waited");
    EXPECT_NO_THROW(writer.append());
    release.join();
    EXPECT_GT(hookCalls_, 0);
    EXPECT_EQ(hookFile_, writer.fileName());
    writer.go(1);
    EXPECT_EQ(writer.text(1), "waited");
}

TEST_F(LockWait, AWriterGivesUpWhenThePatienceEndsOrTheHookSaysSoAndNamesTheTable) {
    const std::string path = makeTable();
    DbfTable holder(path, true, true);
    holder.open();
    ASSERT_TRUE(holder.lockHeader());
    for (const bool hookAllows : {true, false}) {
        SCOPED_TRACE(hookAllows ? "patience ends" : "hook gives up");
        hookCalls_ = 0;
        wait(std::chrono::milliseconds(hookAllows ? 200 : 60000), hookAllows);
        DbfHandler writer(path, true, true);
        writer.open();
        writer.blankRecord();
        try {
            writer.append();
            FAIL() << "appended under another's header lock";
        } catch (const DbfError& error) {
            EXPECT_EQ(error.kind(), DbfErrorKind::LockConflict);
            EXPECT_EQ(error.context().file, writer.fileName());
            EXPECT_NE(error.context().detail.find("another workstation"), std::string::npos)
                << error.context().detail;
        }
        if (hookAllows) {
            EXPECT_GT(hookCalls_, 1);
        } else {
            EXPECT_EQ(hookCalls_, 1);
        }
        EXPECT_EQ(writer.recordCount(), 0u);
    }
}

}  // namespace
}  // namespace storage
