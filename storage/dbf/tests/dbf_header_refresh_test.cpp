// The header refresh of a shared table reads the 32 header bytes again only when the
// file's stamp moved since they were read, or was too recent then to be trusted: over a
// file image whose stamp the test sets, and on a real file whose header another program
// rewrites in place.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_record_file.h"
#include "storage/dbf/dbf_table.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/os_file.h"

namespace storage {
namespace {

using dbftest::TempDir;

constexpr std::size_t kCodePageByte = 29;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A table of ID C(5) with three records, its path.
std::string makeTable(const TempDir& dir) {
    const std::string path = dir.file("T.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 5, 0}});
    DbfHandler table(path, false, true);
    table.open();
    for (const char* id : {"a", "b", "c"}) {
        table.blankRecord();
        table.setText(1, id);
        table.append();
    }
    table.close();
    return path;
}

// A shared table file whose bytes and stamp the test sets (as another program and the
// file system would), counting the reads of the header.
class StampedFile final : public DbfRecordFile {
  public:
    StampedFile(std::vector<std::uint8_t> bytes, platform::FileStamp* stamp, int* headerReads)
        : bytes_(std::move(bytes)), stamp_(stamp), headerReads_(headerReads) {}

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    void failHeaderWrites() { failHeaderWrites_ = true; }

    const std::string& fileName() const override { return name_; }
    bool shared() const override { return true; }
    bool readWrite() const override { return true; }
    bool isOpen() const override { return open_; }
    void openFile() override { open_ = true; }
    void closeFile() noexcept override { open_ = false; }
    std::uint64_t fileSize() const override { return bytes_.size(); }
    platform::FileStamp fileStamp() const override {
        platform::FileStamp stamp = *stamp_;
        stamp.size = bytes_.size();
        return stamp;
    }
    std::size_t readBytes(std::uint64_t offset, void* buffer, std::size_t length) const override {
        if (offset == 0 && length == kDbfHeaderSize) {
            ++*headerReads_;
        }
        const std::size_t got =
            offset >= bytes_.size() ? 0 : std::min<std::size_t>(length, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, got);
        return got;
    }
    std::size_t readMapped(std::uint64_t offset, void* buffer, std::size_t length) override {
        return readBytes(offset, buffer, length);
    }
    void writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) override {
        if (offset == 0 && failHeaderWrites_) {
            throw DbfError(DbfErrorKind::Io, "Error writing to T.DBF", DbfErrorContext{});
        }
        if (offset + length > bytes_.size()) {
            bytes_.resize(offset + length);
        }
        std::memcpy(bytes_.data() + offset, buffer, length);
    }
    void flushFile() override {}
    void truncateFile(std::uint64_t size) override { bytes_.resize(size); }
    void cutBackAppend(std::uint64_t size) override { bytes_.resize(size); }
    bool lock(std::uint64_t, std::uint64_t) override { return ++locks_, true; }
    void unlock() override { locks_ = locks_ > 0 ? locks_ - 1 : 0; }
    int lockCount() const override { return locks_; }
    bool hasFullAccess() const override { return false; }
    bool standsInFolder() const override { return false; }
    bool nameStandsForAnotherFile() const override { return false; }

  private:
    std::string name_ = "T.DBF";
    std::vector<std::uint8_t> bytes_;
    platform::FileStamp* stamp_;
    int* headerReads_;
    bool open_ = false;
    bool failHeaderWrites_ = false;
    int locks_ = 0;
};

// Another program changes the code-page byte in place between two refreshes, and the
// file's stamp moves (or not) as each row says: whether the second refresh reads the
// header again and so shows the new byte.
TEST(DbfHeaderRefresh, TheHeaderIsReadAgainWhenTheStampMovedOrWasTooRecentToTrust) {
    TempDir dir;
    const std::vector<std::uint8_t> image = dbftest::readFile(makeTable(dir));
    const std::int64_t old = nowNs() - std::int64_t{60} * 1'000'000'000;
    struct Case {
        const char* what;
        std::int64_t modifiedAtFirstLook;
        void (*move)(platform::FileStamp&);
        bool readAgain;
    };
    const Case cases[] = {
        {"stamp unchanged and old enough: trusted", old, [](platform::FileStamp&) {}, false},
        {"stamp unchanged but seen within the clock's step", nowNs(), [](platform::FileStamp&) {},
         true},
        {"modification time moved", old, [](platform::FileStamp& s) { s.modifiedNs += 1; }, true},
        {"change time moved", old, [](platform::FileStamp& s) { s.changedNs += 1; }, true},
        {"another file (identity)", old, [](platform::FileStamp& s) { s.inode += 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FileStamp stamp;
        stamp.device = 1;
        stamp.inode = 2;
        stamp.links = 1;
        stamp.modifiedNs = c.modifiedAtFirstLook;
        stamp.changedNs = c.modifiedAtFirstLook;
        int headerReads = 0;
        auto owned = std::make_unique<StampedFile>(image, &stamp, &headerReads);
        StampedFile& file = *owned;
        DbfTable table(std::move(owned));
        table.open();
        table.refreshHeader();
        const int readsBefore = headerReads;
        const std::uint8_t before = table.languageDriver();

        file.bytes()[kCodePageByte] = 0x26;
        c.move(stamp);
        table.refreshHeader();
        EXPECT_EQ(headerReads > readsBefore, c.readAgain);
        EXPECT_EQ(table.languageDriver(), c.readAgain ? 0x26 : before);
        EXPECT_EQ(table.recordCount(), 3u) << "the count comes from the size either way";
    }
}

// A header rewrite of ours that fails leaves our bytes in memory and the old ones in the
// file: the next refresh reads the file's header even though its stamp did not move.
TEST(DbfHeaderRefresh, AFailedHeaderWriteOfOursIsNotTakenForTheFilesHeader) {
    TempDir dir;
    platform::FileStamp stamp;
    stamp.links = 1;
    stamp.modifiedNs = stamp.changedNs = nowNs() - std::int64_t{60} * 1'000'000'000;
    int headerReads = 0;
    std::vector<std::uint8_t> image = dbftest::readFile(makeTable(dir));
    image[1] = 99;  // last update 1999-12-31
    image[2] = 12;
    image[3] = 31;
    auto owned = std::make_unique<StampedFile>(std::move(image), &stamp, &headerReads);
    StampedFile& file = *owned;
    DbfTable table(std::move(owned));
    table.open();
    table.refreshHeader();
    table.go(1);
    file.failHeaderWrites();
    EXPECT_THROW(table.replace(1), DbfError);  // the record is written, the header is not
    table.refreshHeader();
    EXPECT_EQ(table.headerBytes()[1], 99);
    EXPECT_EQ(table.headerBytes()[2], 12);
    EXPECT_EQ(table.headerBytes()[3], 31);
}

// A real file, its stamp old enough to be trusted when the reader looks; another program
// (dd) rewrites the code-page byte and the date of last update in place, without changing
// the size: the reader's next refresh shows both.
TEST(DbfHeaderRefresh, AHeaderAnotherProgramRewritesInPlaceIsSeenAtTheNextRefresh) {
    TempDir dir;
    const std::string path = makeTable(dir);
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    DbfTable reader(path, true, false);
    reader.open();
    reader.refreshHeader();
    ASSERT_NE(reader.languageDriver(), 0x26);

    // bytes 1..3: the date (99-12-31); byte 29: DOS Cyrillic
#ifdef _WIN32
    {  // no dd here: another open of the file writes the same bytes
        platform::OsFile other = platform::OsFile::openExisting(path, true);
        const std::uint8_t date[] = {99, 12, 31};
        const std::uint8_t dos = 0x26;
        other.writeAt(1, date, sizeof date);
        other.writeAt(kCodePageByte, &dos, 1);
    }
#else
    const auto rewrite =
        dbftest::run("printf '\\143\\014\\037' | dd of=" + dbftest::quoted(path) +
                         " bs=1 seek=1 conv=notrunc status=none && printf '\\046' | dd of=" +
                         dbftest::quoted(path) + " bs=1 seek=29 conv=notrunc status=none",
                     dir);
    ASSERT_EQ(rewrite.status, 0) << rewrite.err;
#endif

    reader.refreshHeader();
    EXPECT_EQ(reader.languageDriver(), 0x26);
    EXPECT_EQ(reader.headerBytes()[1], 99);
    EXPECT_EQ(reader.headerBytes()[2], 12);
    EXPECT_EQ(reader.headerBytes()[3], 31);
    EXPECT_EQ(reader.recordCount(), 3u);
}

}  // namespace
}  // namespace storage
