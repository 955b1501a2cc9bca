// The shared test helpers themselves: a temporary folder is new, its own and gone with all
// it holds; a file that cannot be written is an error, not a silent empty fixture; a share
// tells which files its server holds open.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "storage/platform/engine_error.h"
#include "storage/tests/support/error_of.h"
#include "storage/tests/support/share_mount.h"
#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"
#include "storage/tests/support/working_folder.h"

namespace storagetest {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsFreshAndGoesWithEverythingInIt) {
    fs::path kept;
    {
        TempFolder first("helpers");
        TempFolder second("helpers");
        ASSERT_NE(first.folder(), second.folder());
        EXPECT_TRUE(fs::is_empty(first.folder()));
        // the system's temporary folder, spelled with or without a separator at its end
        EXPECT_EQ(first.folder().parent_path(), (fs::temp_directory_path() / "x").parent_path());
        EXPECT_EQ(first.path(), first.folder().string());
        EXPECT_EQ(fs::path(first.file("A.DBF")), first.folder() / "A.DBF");
        fs::create_directories(first.folder() / "sub" / "deeper");
        writeText(first.folder() / "sub" / "deeper" / "T.DBF", "table");
        kept = first.folder();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(WholeFile, RoundTripsBytesAndRefusesAnUnwritableFile) {
    TempFolder dir;
    const std::string bytes("\x00\x1a\r\n\xff", 5);
    writeText(dir.file("raw"), bytes);
    EXPECT_EQ(readText(dir.file("raw")), bytes);
    EXPECT_EQ(readFile(dir.file("raw")).size(), 5u);
    EXPECT_TRUE(readText(dir.file("missing")).empty());
    EXPECT_THROW(writeText(dir.folder() / "no-such-folder" / "x", "x"), std::runtime_error);
}

TEST(WorkingFolder, ComesBackToTheFolderBefore) {
    TempFolder dir;
    const fs::path before = fs::current_path();
    {
        WorkingFolder inside(dir.folder());
        EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.folder()));
    }
    EXPECT_EQ(fs::current_path(), before);
}

TEST(ErrorOf, GivesTheEngineMessageOrSaysThereWasNone) {
    EXPECT_EQ(errorOf([] { throw storage::DbfError(storage::DbfErrorKind::State, "broken"); }),
              "broken");
    EXPECT_EQ(errorOf([] {}), "<no error>");
    EXPECT_THROW(errorOf([] { throw std::logic_error("other"); }), std::logic_error);
}

// What the server of a share holds open: a file while a program has it open through a
// mount, nothing once the mount has released it.
TEST(ShareMount, TellsWhichFilesTheServerHoldsOpen) {
    if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ShareMount share;
    const auto releasedWithin = [&](std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!share.openOnServer().empty()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    writeText(share.file(ShareMount::Side::A, "held.txt"), "bytes");
    EXPECT_TRUE(releasedWithin(std::chrono::seconds(10)));
    {
        std::ifstream reader(share.file(ShareMount::Side::B, "held.txt"));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(share.openOnServer(), std::set<std::string>{"held.txt"});
    }
    EXPECT_TRUE(releasedWithin(std::chrono::seconds(10)));
    share.stop();
    EXPECT_EQ(share.openOnServer(), std::set<std::string>{});
}

}  // namespace
}  // namespace storagetest
