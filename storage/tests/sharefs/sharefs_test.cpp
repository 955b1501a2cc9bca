// sharefs through real mounts: each option shows the habit of a network client it claims,
// through real files opened on the two mount points, and a mount never outlives its test.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "storage/tests/support/share_mount.h"

namespace storagetest {
namespace {

namespace fs = std::filesystem;
using Side = ShareMount::Side;
using Clock = std::chrono::steady_clock;

// The byte the engine locks to tell shared from exclusive opens, and its header lock.
constexpr off_t kOpenModeByte = off_t{1} << 40;
// Each test locks one byte at each of these offsets, and the two offsets differ, so a lock on one
// byte never conflicts with a lock on the other.
constexpr off_t kHeaderByte = 0x7FFFFFFE;

// Reads errno when it throws, so it must be called right after the failing call, before anything
// else can change errno. The message names the call or path.
[[noreturn]] void failed(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// An open file, closed with its scope.
class File {
  public:
    // O_CLOEXEC keeps the descriptor out of any program started by exec. The 0644 mode matters
    // only when the flags include O_CREAT. A failed open throws, so a constructed File holds a
    // valid descriptor until close().
    File(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {
        if (fd_ < 0) {
            failed("open " + path);
        }
    }
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int fd() const { return fd_; }
    // Tests call this early to end an open while the object lives, for example to release locks or
    // trigger the close-time update. Setting fd_ to -1 turns the destructor's later call into a
    // no-op. The result of ::close is not checked.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    // Writes at an explicit offset, so the file position is not used or moved. A write shorter
    // than the string throws, just like a failed one.
    void write(const std::string& bytes, off_t offset) const {
        if (::pwrite(fd_, bytes.data(), bytes.size(), offset) !=
            static_cast<ssize_t>(bytes.size())) {
            failed("pwrite");
        }
    }
    // Fills a buffer of `length` bytes, then shrinks it to what pread returned. Reading 4096 bytes
    // of a 5-byte file gives 5 bytes; reading at end of file gives an empty string.
    std::string read(std::size_t length, off_t offset) const {
        std::string bytes(length, '\0');
        const ssize_t done = ::pread(fd_, bytes.data(), length, offset);
        if (done < 0) {
            failed("pread");
        }
        bytes.resize(static_cast<std::size_t>(done));
        return bytes;
    }
    // fstat goes through the descriptor's mount, so the size and times are what that mount's
    // kernel reports, possibly from its cache.
    struct stat status() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            failed("fstat");
        }
        return st;
    }
    // An open-file-description lock: false when another open holds a conflicting one.
    bool tryLock(short type, off_t start, off_t length) const {
        struct flock lock = request(type, start, length);
        if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        if (errno != EAGAIN && errno != EACCES) {
            failed("F_OFD_SETLK");
        }
        return false;
    }
    // The type of a lock of another open that would conflict with `type`, or F_UNLCK.
    short conflicting(short type, off_t start, off_t length) const {
        // F_OFD_GETLK rewrites `lock` with the first conflicting lock, or sets l_type to F_UNLCK
        // when nothing conflicts.
        struct flock lock = request(type, start, length);
        if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) {
            failed("F_OFD_GETLK");
        }
        return lock.l_type;
    }

  private:
    static struct flock request(short type, off_t start, off_t length) {
        // Value-initialisation leaves l_pid at 0, which OFD lock requests require. SEEK_SET makes
        // `start` an absolute offset.
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        return lock;
    }

    int fd_;
};

void put(const std::string& path, const std::string& bytes) {
    // The temporary File is closed at the end of this statement, so the open has ended before put
    // returns.
    File(path, O_WRONLY | O_CREAT | O_TRUNC).write(bytes, 0);
}

std::string contents(const std::string& path) {
    // Reads at most 4096 bytes, which is more than any file these tests write.
    return File(path, O_RDONLY).read(4096, 0);
}

struct stat statusOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        failed("stat " + path);
    }
    return st;
}

// Waits (10 s at most) until `done` holds: for what the kernel does after a close returned.
template <typename Condition>
bool eventually(Condition done) {
    // Polls every 20 ms and tests the deadline only after a failed check, so `done` runs at least
    // once. A timeout returns false rather than throwing, so the EXPECT reports it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// timespec has no equality operator, so this one compares seconds and nanoseconds exactly.
bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class ShareTest : public testing::Test {
  protected:
    void SetUp() override {
        // A non-empty reason from ShareMount skips every test of these suites before its body
        // runs.
        if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

template <typename Case>
class ShareCases : public ShareTest, public testing::WithParamInterface<Case> {};

// The suite of the tests that need no table, named so that "ctest -R sharefs" finds them
// with the tables (instantiated as sharefs/...).
using sharefs = ShareTest;

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    // gtest appends this to the instantiated test name, so names must be unique within a table and
    // made only of letters, digits and underscores.
    return info.param.name;
}

// --- attr_timeout -------------------------------------------------------------------------

struct AttributeCase {
    std::string name;                 // a share configuration
    std::optional<bool> staleAtOnce;  // unset: not looked at (the cache may just expire)
    double waitSeconds;               // then current after this wait; 0: not looked at
};

// gtest prints the case by its name in failure messages instead of dumping its bytes.
void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.name;
}

using AttributeCache = ShareCases<AttributeCase>;

TEST_P(AttributeCache, SizeGrownThroughAShowsThroughBAsTheCacheAllows) {
    const AttributeCase& c = GetParam();
    ShareMount share(shareOptions(c.name));
    // B's fstat caches size 10. A then appends 10 bytes at offset 10, so the backing file is 20
    // bytes and B sees 10 only while its cached attributes last.
    put(share.file(Side::A, "t.dbf"), "0123456789");
    File b(share.file(Side::B, "t.dbf"), O_RDONLY);
    ASSERT_EQ(b.status().st_size, 10);

    File(share.file(Side::A, "t.dbf"), O_WRONLY).write("abcdefghij", 10);

    if (c.staleAtOnce) {
        EXPECT_EQ(b.status().st_size, *c.staleAtOnce ? 10 : 20);
    }
    if (c.waitSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(c.waitSeconds));
        EXPECT_EQ(b.status().st_size, 20);
    }
}

// attr0 never reports the old size. attr1 may still report it at first, but must be current after
// 1.5 s. attr30 reports the old size at once and is not waited on.
INSTANTIATE_TEST_SUITE_P(sharefs, AttributeCache,
                         testing::Values(AttributeCase{"attr0", false, 0},
                                         AttributeCase{"attr1", std::nullopt, 1.5},
                                         AttributeCase{"attr30", true, 0}),
                         caseName<AttributeCase>);

// --- data_cache ---------------------------------------------------------------------------

struct DataCase {
    std::string name;  // a share configuration
    bool staleUntilLocked;
};

void PrintTo(const DataCase& c, std::ostream* out) {
    *out << c.name;
}

using DataCache = ShareCases<DataCase>;

TEST_P(DataCache, WriteThroughAReachesAReadThroughBAtOnceOrOnceBLocks) {
    const DataCase& c = GetParam();
    ShareMount share(shareOptions(c.name));
    put(share.file(Side::A, "t.dbf"), "old!");
    File b(share.file(Side::B, "t.dbf"), O_RDWR);
    // This read fills B's page cache with "old!", which a later read may serve without asking the
    // share.
    ASSERT_EQ(b.read(4, 0), "old!");

    File(share.file(Side::A, "t.dbf"), O_RDWR).write("new!", 0);

    EXPECT_EQ(b.read(4, 0), c.staleUntilLocked ? "old!" : "new!");
    // Taking a lock through B must make its next read current in every configuration, including
    // attr30, where the plain read was stale.
    ASSERT_TRUE(b.tryLock(F_RDLCK, 0, 4));
    EXPECT_EQ(b.read(4, 0), "new!");
}

INSTANTIATE_TEST_SUITE_P(sharefs, DataCache,
                         testing::Values(DataCase{"attr0", false},           // none
                                         DataCase{"attr1_coherent", false},  // coherent
                                         DataCase{"attr30", true}),          // lock
                         caseName<DataCase>);

// --- mtime=samba --------------------------------------------------------------------------

TEST_F(sharefs, SambaWriteTimeMovesOnceAfterTheFirstWriteThenAtTheClose) {
    ShareMount share(shareOptions("samba"));
    const std::string backing = share.file(Side::Backing, "t.dbf");
    put(backing, "0123456789");
    const timespec old{978307200, 0};  // 2001-01-01
    const timespec times[2] = {old, old};
    // Sets both access and write times to `old`, so any later change to the write time comes from
    // the share.
    ASSERT_EQ(::utimensat(AT_FDCWD, backing.c_str(), times, 0), 0);

    File a(share.file(Side::A, "t.dbf"), O_RDWR);
    // The steady clock times the waits; the wall clock in seconds is compared with st_mtime.
    const auto firstWrite = Clock::now();
    const std::time_t firstWriteTime = std::time(nullptr);
    a.write("x", 0);
    const timespec afterFirst = a.status().st_mtim;
    // Checks only when the status returned within 1.5 s, since after that the delayed time move
    // may already have happened.
    if (Clock::now() - firstWrite < std::chrono::milliseconds(1500)) {  // well before the move
        EXPECT_TRUE(afterFirst == old) << afterFirst.tv_sec;
    }

    // The attributes A cached expire (1 s) and the time has moved (2 s).
    std::this_thread::sleep_until(firstWrite + std::chrono::milliseconds(2500));
    const timespec moved = a.status().st_mtim;
    EXPECT_FALSE(moved == old);
    // The moved time is no earlier than the wall-clock second of the first write.
    EXPECT_GE(moved.tv_sec, firstWriteTime);

    a.write("y", 1);
    // A later write on the same open does not move the time again; only the close does.
    EXPECT_TRUE(a.status().st_mtim == moved);

    const std::time_t beforeClose = std::time(nullptr);
    a.close();
    // The close is answered before the server handles it: the time changes shortly after.
    EXPECT_TRUE(eventually([&] { return !(statusOf(backing).st_mtim == moved); }));
    EXPECT_GE(statusOf(backing).st_mtime, beforeClose);
    EXPECT_TRUE(eventually([&] {
        // Mount B must come to report the same write time the backing folder holds.
        return statusOf(share.file(Side::B, "t.dbf")).st_mtim == statusOf(backing).st_mtim;
    }));
}

// --- rename -------------------------------------------------------------------------------

struct RenameCase {
    std::string name;
    std::string configuration;
    std::optional<Side> openedThrough;  // unset: nothing open
    bool targetOpen;                    // else the source
    int error;                          // 0: renamed
};

void PrintTo(const RenameCase& c, std::ostream* out) {
    *out << c.name;
}

using Rename = ShareCases<RenameCase>;

// Renames t.new over t.dbf through mount A, with one of them optionally held open through A or B.
TEST_P(Rename, OverAnOpenFileIsRefusedOnlyWhereTheClientRefusesIt) {
    const RenameCase& c = GetParam();
    ShareMount share(shareOptions(c.configuration));
    put(share.file(Side::A, "t.new"), "fresh");
    put(share.file(Side::A, "t.dbf"), "stale");
    std::optional<File> open;
    if (c.openedThrough) {
        open.emplace(share.file(*c.openedThrough, c.targetOpen ? "t.dbf" : "t.new"), O_RDONLY);
    }

    const int rc =
        ::rename(share.file(Side::A, "t.new").c_str(), share.file(Side::A, "t.dbf").c_str());
    // errno is copied right away, before the EXPECT macros can change it.
    const int error = rc == 0 ? 0 : errno;

    EXPECT_EQ(error, c.error) << std::strerror(error);
    // A refused rename leaves both backing files untouched. A successful one removes t.new and
    // leaves its bytes in t.dbf.
    if (c.error != 0) {
        EXPECT_EQ(contents(share.file(Side::Backing, "t.new")), "fresh");
        EXPECT_EQ(contents(share.file(Side::Backing, "t.dbf")), "stale");
    } else {
        EXPECT_FALSE(fs::exists(share.file(Side::Backing, "t.new")));
        EXPECT_EQ(contents(share.file(Side::Backing, "t.dbf")), "fresh");
    }
}

// Under samba, an open of either name refuses the rename with EBUSY, and with nothing open it
// succeeds. Under attr0, the rename succeeds even over a file open through B.
INSTANTIATE_TEST_SUITE_P(
    sharefs, Rename,
    testing::Values(RenameCase{"refuse_source_open_here", "samba", Side::A, false, EBUSY},
                    RenameCase{"refuse_target_open_there", "samba", Side::B, true, EBUSY},
                    RenameCase{"refuse_open_nothing_open", "samba", std::nullopt, false, 0},
                    RenameCase{"atomic_target_open_there", "attr0", Side::B, true, 0}),
    caseName<RenameCase>);

// --- locks --------------------------------------------------------------------------------

struct LockCase {
    std::string name;  // a share configuration
    bool forwarded;
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

using Locks = ShareCases<LockCase>;

TEST_P(Locks, ThroughAConflictWithBOnlyWhenForwarded) {
    const LockCase& c = GetParam();
    ShareMount share(shareOptions(c.name));
    // The mount source tells whether locks are forwarded: "sharefs:nobrl" when they stay local to
    // each mount.
    EXPECT_EQ(share.source(Side::A), c.forwarded ? "sharefs" : "sharefs:nobrl");
    put(share.file(Side::A, "t.dbf"), "x");
    File a(share.file(Side::A, "t.dbf"), O_RDWR);
    File second(share.file(Side::A, "t.dbf"), O_RDWR);
    File b(share.file(Side::B, "t.dbf"), O_RDWR);

    ASSERT_TRUE(a.tryLock(F_WRLCK, kOpenModeByte, 1));
    ASSERT_TRUE(a.tryLock(F_RDLCK, kHeaderByte, 1));
    // another open file description through the same mount: a lock of its own
    EXPECT_FALSE(second.tryLock(F_WRLCK, kOpenModeByte, 1));

    // A's write lock on the open-mode byte is visible from B only when locks reach the backing
    // folder.
    EXPECT_EQ(b.conflicting(F_WRLCK, kOpenModeByte, 1), c.forwarded ? F_WRLCK : F_UNLCK);
    // A holds a read lock on the header byte, so B's write lock there fails only when forwarded.
    EXPECT_EQ(b.tryLock(F_WRLCK, kHeaderByte, 1), !c.forwarded);
    EXPECT_TRUE(b.tryLock(F_RDLCK, kHeaderByte, 1));  // readers share
    // When forwarded, this write lock conflicts with A's lock and is refused.
    EXPECT_EQ(b.tryLock(F_WRLCK, kOpenModeByte, 1), !c.forwarded);
    if (!c.forwarded) {
        return;
    }
    // Closing one open of the file keeps the locks taken through another; closing that
    // one lets them go.
    second.close();
    EXPECT_FALSE(b.tryLock(F_WRLCK, kOpenModeByte, 1));
    a.close();
    // Polled, because the locks go only after the close reaches the share, which can happen after
    // close() has returned.
    EXPECT_TRUE(eventually([&] { return b.tryLock(F_WRLCK, kOpenModeByte, 1); }));
}

INSTANTIATE_TEST_SUITE_P(sharefs, Locks,
                         testing::Values(LockCase{"attr0", true}, LockCase{"nolocks", false}),
                         caseName<LockCase>);

// --- latency_us ---------------------------------------------------------------------------

TEST_F(sharefs, SlowShareStillServesBothMounts) {
    // Every request is delayed by 2000 µs. Both mounts must still serve the file, and stop() must
    // end the share with status 0.
    ShareMount share("attr_timeout=0,data_cache=none,latency_us=2000");
    put(share.file(Side::A, "t.dbf"), "through a");
    EXPECT_EQ(contents(share.file(Side::B, "t.dbf")), "through a");
    EXPECT_EQ(share.stop(), 0);
}

// --- the mount itself ---------------------------------------------------------------------

TEST_F(sharefs, StopsCleanlyWhileAFileIsOpenAndLeavesNothingBehind) {
    // Declared outside the block, so the share's root folder can be checked after ShareMount is
    // destroyed.
    fs::path root;
    {
        ShareMount share(shareOptions("attr1"));
        root = fs::path(share.backing()).parent_path();
        put(share.file(Side::A, "t.dbf"), "x");
        File open(share.file(Side::A, "t.dbf"), O_RDWR);

        EXPECT_EQ(share.stop(), 0);

        // An empty source means neither mount point is mounted any more.
        EXPECT_EQ(share.source(Side::A), "");
        EXPECT_EQ(share.source(Side::B), "");
        char byte = 0;
        EXPECT_LT(::pread(open.fd(), &byte, 1, 0), 0);  // the connection is gone
        EXPECT_EQ(contents(share.file(Side::Backing, "t.dbf")), "x");
    }
    // Destroying ShareMount removes the whole folder that held the backing folder.
    EXPECT_FALSE(fs::exists(root));
    errno = 0;
    // errno is cleared first so that only this call can set ECHILD. waitpid(-1, WNOHANG) fails
    // with ECHILD only when the process has no children left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // no child process left
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(sharefs, BadOptionIsAnErrorWithItsReason) {
    // A bad option value must make the constructor throw a runtime_error whose message includes
    // "exit status 2". Any other exception type escapes the test and fails it.
    try {
        ShareMount share("data_cache=sometimes");
        FAIL() << "mounted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("exit status 2"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace storagetest
