// The read-only file mapping on real files: writes through another descriptor seen at
// once, growth in place, a file cut shorter by another program (a failed copy, not a
// dead process), and bus errors elsewhere still ending the process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/platform/file_mapping.h"
#include "storage/platform/mapped_copy.h"
#include "storage/platform/os_file.h"

namespace storage::platform {
namespace {

constexpr std::size_t kPage = 4096;

class OsFileMappingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // The process id and a random number keep the folders of test runs on the same machine
        // apart, and TearDown removes the whole folder, errors ignored.
        dir_ = std::filesystem::temp_directory_path() /
               ("file-mapping-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "m.bin").string();
        // writer_ and reader_ are two separate opens of one file, so writes and truncation through
        // writer_ act as another program would on the file that reader_ has mapped.
        writer_ = OsFile::create(path_);
        bytes_.resize(4 * kPage);
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            // A cycle of 23 letters against 4096-byte pages shifts each page's pattern: byte 0 and
            // byte 23 are 'a', but byte 4096 is 'c', since 4096 mod 23 is 2, so a copy from the
            // wrong page is caught.
            bytes_[i] = static_cast<char>('a' + i % 23);
        }
        writer_.writeAt(0, bytes_.data(), bytes_.size());
        reader_ = OsFile::openExisting(path_, false);
    }
    void TearDown() override {
        writer_.close();
        reader_.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // copyOut's result is checked here with the offset in the message, and the bytes are returned
    // for comparison; bytes a failed copy did not fill stay zero.
    std::string copied(const FileMapping& mapping, std::uint64_t offset, std::size_t length) {
        std::string out(length, '\0');
        EXPECT_TRUE(mapping.copyOut(offset, out.data(), length)) << "offset " << offset;
        return out;
    }

    std::filesystem::path dir_;
    std::string path_;
    std::vector<char> bytes_;
    OsFile writer_;
    OsFile reader_;
};

TEST_F(OsFileMappingTest, SeesWritesOfAnotherDescriptorAtOnceAndGrows) {
    FileMapping mapping;
    ASSERT_TRUE(mapping.map(reader_, bytes_.size()));
    EXPECT_EQ(mapping.length(), bytes_.size());
    // Offset 3 * kPage - 2 with 5 bytes crosses from the third page into the fourth, so the copy
    // spans a page boundary.
    EXPECT_EQ(copied(mapping, 3 * kPage - 2, 5), std::string(&bytes_[3 * kPage - 2], 5));

    writer_.writeAt(kPage + 7, "rewritten", 9);
    EXPECT_EQ(copied(mapping, kPage + 7, 9), "rewritten");

    writer_.writeAt(bytes_.size(), "appended", 8);
    // The file grew by 8 bytes through the other open, so the mapping is remapped at the larger
    // length before the appended bytes can be read.
    ASSERT_TRUE(mapping.map(reader_, bytes_.size() + 8));
    EXPECT_EQ(copied(mapping, bytes_.size(), 8), "appended");
    EXPECT_EQ(copied(mapping, kPage + 7, 9), "rewritten") << "kept across the growth";
    mapping.unmap();
    EXPECT_EQ(mapping.length(), 0u);
    EXPECT_FALSE(mapping.map(reader_, 0)) << "nothing to map";
}

TEST_F(OsFileMappingTest, AFileCutShorterFailsTheCopyInsteadOfTheProcess) {
    FileMapping mapping;
    ASSERT_TRUE(mapping.map(reader_, bytes_.size()));
    ASSERT_EQ(copied(mapping, 3 * kPage, 4), std::string(&bytes_[3 * kPage], 4));
    // 100 bytes leave only part of the first page, so the third and fourth pages now lie wholly
    // past the end.
    writer_.truncate(100);  // another open of the file: as another program would
    char out[16];
    EXPECT_FALSE(mapping.copyOut(3 * kPage, out, sizeof out)) << "page wholly past the end";
    // Offset 2 * kPage - 8 with 16 bytes starts in the second page and runs 8 bytes into the
    // third.
    EXPECT_FALSE(mapping.copyOut(2 * kPage - 8, out, sizeof out)) << "crossing into such a page";
    EXPECT_EQ(copied(mapping, 10, 5), std::string(&bytes_[10], 5)) << "still usable below the end";
}

TEST_F(OsFileMappingTest, ABusErrorOutsideAGuardedCopyStillEndsTheProcess) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileMapping mapping;
    ASSERT_TRUE(mapping.map(reader_, bytes_.size()));
    writer_.truncate(100);
    char out[4];
    // This copy failing, and not crashing, shows the mapping's bus-error handler was installed
    // before the raw read below.
    ASSERT_FALSE(mapping.copyOut(3 * kPage, out, sizeof out));  // the handler is in place
    const int fd = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // This mapping is made outside FileMapping, so a read of its second page, past the 100-byte
    // end, is not guarded and is expected to end the process.
    void* raw = ::mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(raw, MAP_FAILED);
    // volatile keeps the compiler from dropping the read, which must really touch the page.
    const volatile char* past = static_cast<const char*>(raw) + kPage;
    EXPECT_DEATH((void)*past, "");
    ::munmap(raw, 2 * kPage);
}

}  // namespace
}  // namespace storage::platform
