// The platform file layer on real files: open-file-description locks (far beyond the end
// of the file, per open file rather than per process), the open-mode claim, atomic rename
// and the errors that name the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "storage/dbf/dbf_error.h"
#include "storage/platform/os_file.h"

namespace storage::platform {
namespace {

class OsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("os-file-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(OsFileTest, ReadsWritesAndTruncates) {
    OsFile f = OsFile::create(file("a.bin"));
    f.writeAt(10, "xyz", 3);
    EXPECT_EQ(f.size(), 13u);
    char buffer[8] = {};
    EXPECT_EQ(f.readAt(11, buffer, sizeof buffer), 2u) << "short read at the end";
    EXPECT_EQ(std::string(buffer, 2), "yz");
    f.truncate(4);
    EXPECT_EQ(f.size(), 4u);
    f.flush();
}

TEST_F(OsFileTest, LocksBelongToTheOpenFileAndReachBeyondTheEnd) {
    OsFile::create(file("t.dbf"));
    OsFile first = OsFile::openExisting(file("t.dbf"), true);
    OsFile second = OsFile::openExisting(file("t.dbf"), true);
    const std::uint64_t offsets[] = {0x7FFFFFFE, 0xEFFFFFFF - 5, 1000000000, 0x40000000};
    for (const std::uint64_t offset : offsets) {
        EXPECT_TRUE(first.tryLock(offset, 1, LockKind::Write)) << offset;
        EXPECT_FALSE(second.tryLock(offset, 1, LockKind::Write)) << offset;
        EXPECT_FALSE(second.tryLock(offset, 1, LockKind::Read)) << offset;
    }
    {
        // Closing another descriptor of the file keeps our locks (the classic trap of
        // process-wide record locks).
        OsFile third = OsFile::openExisting(file("t.dbf"), false);
    }
    EXPECT_FALSE(second.tryLock(0x7FFFFFFE, 1, LockKind::Write));
    first.unlock(0x7FFFFFFE, 1);
    EXPECT_TRUE(second.tryLock(0x7FFFFFFE, 1, LockKind::Write));
    first.close();
    EXPECT_TRUE(second.tryLock(0x40000000, 1, LockKind::Write)) << "closing releases";
}

TEST_F(OsFileTest, OpenModeClaims) {
    OsFile::create(file("t.dbf"));
    OsFile a = OsFile::openExisting(file("t.dbf"), true);
    OsFile b = OsFile::openExisting(file("t.dbf"), true);
    OsFile c = OsFile::openExisting(file("t.dbf"), true);
    EXPECT_TRUE(a.tryClaimOpenMode(OpenShare::Shared));
    EXPECT_TRUE(b.tryClaimOpenMode(OpenShare::Shared));
    EXPECT_FALSE(c.tryClaimOpenMode(OpenShare::Exclusive));
    EXPECT_TRUE(a.tryLock(0, 0x7FFFFFFF, LockKind::Write))
        << "the open-mode byte lies beyond every lock range";
    a.close();
    b.close();
    EXPECT_TRUE(c.tryClaimOpenMode(OpenShare::Exclusive));
    OsFile d = OsFile::openExisting(file("t.dbf"), false);
    EXPECT_FALSE(d.tryClaimOpenMode(OpenShare::Shared));
}

TEST_F(OsFileTest, RenameReplacesAtomicallyAndErrorsNameTheFile) {
    std::ofstream(file("old.dbf")) << "old";
    std::ofstream(file("new.dbf")) << "new";
    renameFile(file("new.dbf"), file("old.dbf"));
    std::ifstream in(file("old.dbf"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(std::filesystem::exists(file("new.dbf")));

    const std::string missing = file("missing.dbf");
    try {
        OsFile::openExisting(missing, false);
        ADD_FAILURE() << "opened a missing file";
    } catch (const DbfError& error) {
        EXPECT_EQ(std::string(error.what()), "File " + missing + " could not be found");
        EXPECT_EQ(error.kind(), DbfErrorKind::NotFound);
        EXPECT_EQ(error.context().file, missing);
    }
    try {
        renameFile(missing, file("x.dbf"));
        ADD_FAILURE() << "renamed a missing file";
    } catch (const DbfError& error) {
        EXPECT_EQ(std::string(error.what()), "Error on Rename of file " + missing);
        EXPECT_NE(error.context().systemError, 0);
    }
}

}  // namespace
}  // namespace storage::platform
