// A workstation that loses the file server while it edits a record (the network goes, the
// server stops): what it does next fails with an error, and closing the table ends
// normally, so that the program can tell the user and go on.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "share_test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/child_process.h"
#include "storage/tests/support/whole_file.h"

namespace sharetest {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// Child: edits record 1 of SHARE_FOLDER/W.DBF (its record lock held), writes SHARE_READY,
// and once SHARE_GONE exists (the server is gone) posts the change, which must fail with an
// engine error, and closes the dataset.
TEST(DataSetLostServerShareChild, DISABLED_EditWhileTheServerGoes) {
    auto table = openIndexed(env("SHARE_FOLDER"));
    table->First();
    table->Edit();
    table->Fields(2).SetAsString("changed");
    storagetest::writeText(env("SHARE_READY"), "");
    ASSERT_TRUE(storagetest::waitForFile(env("SHARE_GONE"), kPatience));
    EXPECT_THROW(table->Post(), storage::DbfError);
    table->Close();
    table.reset();
}

TEST(DataSetLostServerShare, ATableBeingEditedClosesWhenTheServerIsGone) {
    if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    storagetest::TempFolder signals("signals");
    ShareMount share(storagetest::shareOptions("attr0"));
    makeTable(share.a(), {{idOf('G', 1)}, {idOf('G', 2)}});
    const storagetest::ChildId editor =
        storagetest::spawnChild("DataSetLostServerShareChild", "EditWhileTheServerGoes",
                                {{"SHARE_FOLDER", share.a()},
                                 {"SHARE_READY", signals.file("ready")},
                                 {"SHARE_GONE", signals.file("gone")}});
    ASSERT_NE(editor, -1);
    ASSERT_TRUE(storagetest::waitForFile(signals.file("ready"), kPatience));
    share.stop();
    storagetest::writeText(signals.file("gone"), "");
    EXPECT_EQ(storagetest::waitChild(editor), 0)
        << "the editor did not end normally (killed by a signal: -1)";
}

}  // namespace
}  // namespace sharetest
