// The platform file layer on real files: open-file-description locks (far beyond the end
// of the file, per open file rather than per process), the open-mode claim, atomic rename
// and the errors that name the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "storage/platform/engine_error.h"
#include "storage/platform/os_file.h"
#include "storage/platform/tests/tmpfs_folder.h"

namespace storage::platform {
namespace {

// A fixture giving each test an empty folder of its own, made before the test and removed after it
// with everything in it.
class OsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // The process id and a random number in the name keep parallel test programs, and reruns,
        // out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("os-file-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Errors are swallowed so that a folder left unremovable never fails the test itself.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(OsFileTest, ReadsWritesAndTruncates) {
    OsFile f = OsFile::create(file("a.bin"));
    // Writing at offset 10 of an empty file stretches it: 10 bytes of gap plus the 3 written give
    // a size of 13.
    f.writeAt(10, "xyz", 3);
    EXPECT_EQ(f.size(), 13u);
    char buffer[8] = {};
    // Eight bytes are asked for at offset 11 of a 13-byte file, and only the 2 bytes up to the end
    // come back.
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
    // Offsets from 2^30 to past 2^31, all far beyond the end of a file nothing was written to. The
    // first open takes each one-byte range, and the second open is refused both a write and a read
    // lock on it.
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
    // Still refused after the third open was closed, because its close did not drop the locks the
    // first open holds.
    EXPECT_FALSE(second.tryLock(0x7FFFFFFE, 1, LockKind::Write));
    first.unlock(0x7FFFFFFE, 1);
    EXPECT_TRUE(second.tryLock(0x7FFFFFFE, 1, LockKind::Write));
    first.close();
    // A range the first open still held becomes free once that open is closed, with no unlock.
    EXPECT_TRUE(second.tryLock(0x40000000, 1, LockKind::Write)) << "closing releases";
}

TEST_F(OsFileTest, OpenModeClaims) {
    OsFile::create(file("t.dbf"));
    OsFile a = OsFile::openExisting(file("t.dbf"), true);
    OsFile b = OsFile::openExisting(file("t.dbf"), true);
    OsFile c = OsFile::openExisting(file("t.dbf"), true);
    // Two shared claims stand together, and an exclusive claim is refused while either one stands.
    EXPECT_TRUE(a.tryClaimOpenMode(OpenShare::Shared));
    EXPECT_TRUE(b.tryClaimOpenMode(OpenShare::Shared));
    EXPECT_FALSE(c.tryClaimOpenMode(OpenShare::Exclusive));
    // A write lock over offsets 0 to 0x7FFFFFFF succeeds even while shared claims stand, so the
    // claims and the record locks never collide.
    EXPECT_TRUE(a.tryLock(0, 0x7FFFFFFF, LockKind::Write))
        << "the open-mode byte lies beyond every lock range";
    a.close();
    b.close();
    // With both shared claimants closed, the exclusive claim goes through; after that even a
    // shared claim from a read-only open is refused.
    EXPECT_TRUE(c.tryClaimOpenMode(OpenShare::Exclusive));
    OsFile d = OsFile::openExisting(file("t.dbf"), false);
    EXPECT_FALSE(d.tryClaimOpenMode(OpenShare::Shared));
}

TEST_F(OsFileTest, RenameReplacesAtomicallyAndErrorsNameTheFile) {
    std::ofstream(file("old.dbf")) << "old";
    std::ofstream(file("new.dbf")) << "new";
    // The new file takes the old one's name in one step and replaces its contents; afterwards the
    // source name is gone.
    renameFile(file("new.dbf"), file("old.dbf"));
    std::ifstream in(file("old.dbf"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(std::filesystem::exists(file("new.dbf")));

    // A failed call throws a DbfError whose message, kind and context all carry the full path.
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

// Root is refused nothing by permission bits: a test that needs a refusal runs its call
// with the effective user switched to an ordinary one, and back.
class AsOrdinaryUser {
  public:
    // Records whether the process started as root, and only then switches the effective user,
    // since an ordinary user is already refused by permission bits.
    AsOrdinaryUser() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_ && ::seteuid(kNobody) != 0) {
            ADD_FAILURE() << "could not leave root";
        }
    }
    ~AsOrdinaryUser() {
        if (wasRoot_ && ::seteuid(0) != 0) {
            std::abort();  // every later test would run as the wrong user
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  private:
    // The effective user id taken while a refusal is tried.
    static constexpr uid_t kNobody = 65534;
    bool wasRoot_;
};

// Each refusal the operating system really gives, and the kind of engine error it becomes.
TEST_F(OsFileTest, RefusalsBecomeTheKindOfTheirOperation) {
    namespace fs = std::filesystem;
    // Readable by all and writable by none, so opening it for writing is refused.
    std::ofstream(file("readonly.dbf")) << "x";
    fs::permissions(file("readonly.dbf"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(file("closed"));
    // With no permission at all, nothing can be created inside.
    fs::permissions(file("closed"), fs::perms::none);
    fs::create_directory(file("fixed"));
    std::ofstream(file("fixed/t.dbf")) << "x";
    // Read and search but no write: the file inside can be opened, but it cannot be renamed out.
    fs::permissions(file("fixed"), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // A folder with a table's name, to be opened as a file.
    fs::create_directory(file("folder.dbf"));
    OsFile::create(file("shared.dbf"));
    // Opened without write access, so a write lock through it is refused.
    OsFile readOnly = OsFile::openExisting(file("shared.dbf"), false);

    struct Case {
        const char* name;
        std::function<void()> call;
        DbfErrorKind kind;
        std::string message;
    };
    const Case cases[] = {
        {"open of a missing file", [&] { OsFile::openExisting(file("missing.dbf"), false); },
         DbfErrorKind::NotFound, "File " + file("missing.dbf") + " could not be found"},
        {"open for writing of a read-only file",
         [&] { OsFile::openExisting(file("readonly.dbf"), true); }, DbfErrorKind::Access,
         "Access denied to file " + file("readonly.dbf")},
        {"create in a folder closed to the user", [&] { OsFile::create(file("closed/new.dbf")); },
         DbfErrorKind::Access, "Could not create file " + file("closed/new.dbf")},
        {"rename out of a read-only folder",
         [&] { renameFile(file("fixed/t.dbf"), file("moved.dbf")); }, DbfErrorKind::Access,
         "Error on Rename of file " + file("fixed/t.dbf")},
        {"rename of a missing file", [&] { renameFile(file("missing.dbf"), file("x.dbf")); },
         DbfErrorKind::NotFound, "Error on Rename of file " + file("missing.dbf")},
        {"open of a folder for writing", [&] { OsFile::openExisting(file("folder.dbf"), true); },
         DbfErrorKind::Io, "Access denied to file " + file("folder.dbf")},
        {"write lock through a read-only open", [&] { readOnly.tryLock(0, 1, LockKind::Write); },
         DbfErrorKind::Io, "Can not Lock file " + file("shared.dbf")},
    };
    for (const Case& c : cases) {
        try {
            // Made inside the try, so it is destroyed while the exception unwinds; the checks, and
            // the next case, then run as the original user again.
            AsOrdinaryUser user;
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const DbfError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
            EXPECT_NE(error.context().systemError, 0) << c.name;
        }
    }
    // Without their write and search bits back, TearDown's removal could not empty these folders
    // unless the tests run as root.
    fs::permissions(file("closed"), fs::perms::owner_all);
    fs::permissions(file("fixed"), fs::perms::owner_all);
}

// A full disk and a file system mounted read-only, each for real on a small tmpfs: the
// messages say which, and how many bytes the write needed.
TEST_F(OsFileTest, FullDiskAndReadOnlyFileSystemSayWhatTheyAre) {
    platformtest::TmpfsFolder disk(file("tmpfs"), 64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    const std::string path = disk.file("T.DBF");
    {
        OsFile f = OsFile::create(path);
        // The write is four times the disk's size, so it cannot fit.
        const std::vector<char> bytes(256 * 1024, 'x');
        try {
            f.writeAt(0, bytes.data(), bytes.size());
            ADD_FAILURE() << "256 KB written to a tmpfs of 64 KB";
        } catch (const DbfError& error) {
            const std::string message = error.what();
            const std::string start = "The disk is full: writing " + path + " needs ";
            ASSERT_EQ(message.substr(0, start.size()), start) << message;
            // stol reads the leading digits of the rest and stops at the space before "more".
            const long needed = std::stol(message.substr(start.size()));
            // At most 64 KB of the 256 KB fit before the disk filled, so the remainder the message
            // reports lies between 192 KB and 256 KB.
            EXPECT_GE(needed, 192 * 1024) << message;
            EXPECT_LE(needed, 256 * 1024) << message;
            // " more bytes" is 11 characters long, the message's fixed ending.
            EXPECT_EQ(message.substr(message.size() - 11), " more bytes") << message;
            EXPECT_EQ(error.kind(), DbfErrorKind::Io);
            EXPECT_EQ(error.context().file, path);
        }
    }
    // Remounted read-only with T.DBF kept, so an open for writing meets a read-only file system
    // rather than a missing file.
    ASSERT_TRUE(disk.makeReadOnly());
    try {
        OsFile::openExisting(path, true);
        ADD_FAILURE() << "opened for writing on a read-only file system";
    } catch (const DbfError& error) {
        EXPECT_EQ(std::string(error.what()), "File " + path + " is on a read-only file system");
        EXPECT_EQ(error.kind(), DbfErrorKind::Access);
    }
    EXPECT_NO_THROW(OsFile::openExisting(path, false)) << "reading goes on";
}

}  // namespace
}  // namespace storage::platform
