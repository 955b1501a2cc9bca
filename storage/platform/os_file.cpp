#include "storage/platform/os_file.h"

#include <chrono>
#include <vector>

#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"

// What OsFile does alike on every system; the rest is in os_file_posix.cpp and
// os_file_windows.cpp.
namespace storage::platform {

OsFile::~OsFile() {
    close();
}

OsFile::OsFile(std::intptr_t fd, std::string path, bool readWrite)
    : fd_(fd), path_(std::move(path)), readWrite_(readWrite) {
    const OpenFilePromises promises = promisesOf(fd_);
    stampsFollowWrites_ = promises.stampsFollowWrites;
    mappingsCoherent_ = promises.mappingsCoherent;
}

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      readWrite_(other.readWrite_),
      stampsFollowWrites_(other.stampsFollowWrites_),
      mappingsCoherent_(other.mappingsCoherent_) {
    other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        readWrite_ = other.readWrite_;
        stampsFollowWrites_ = other.stampsFollowWrites_;
        mappingsCoherent_ = other.mappingsCoherent_;
        other.fd_ = -1;
    }
    return *this;
}

std::uint64_t OsFile::measuredSize(std::uint64_t told) const {
    if (stampsFollowWrites_) {
        return told;
    }
    // The last byte told and the one after it: one read when nothing changed.
    char probe[2];
    if (told > 0) {
        const std::size_t got = readAt(told - 1, probe, sizeof probe);
        if (got == 1) {
            return told;
        }
        if (got == 0) {
            // Cut shorter by another workstation: the end lies below, found by halving.
            std::uint64_t low = 0;          // every offset below `low` holds a byte
            std::uint64_t high = told - 1;  // a read at `high` finds nothing
            while (low < high) {
                const std::uint64_t middle = low + (high - low) / 2;
                if (readAt(middle, probe, 1) == 1) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            return low;
        }
    }
    // Grown by another workstation: read on to the end.
    std::vector<char> chunk(std::size_t{1} << 16);
    std::uint64_t size = told;
    for (;;) {
        const std::size_t got = readAt(size, chunk.data(), chunk.size());
        size += got;
        if (got < chunk.size()) {
            return size;
        }
    }
}

std::string asideName(const std::string& path) {
    return folderOf(path) + "~" + fileNameOf(path);
}

bool FileStamp::mayMissNextWrite() const {
    if (!followsWrites) {
        return true;
    }
    // The coarsest step among the file systems a shared folder lives on: two seconds (and
    // a tenth for the clocks of two machines).
    constexpr std::int64_t kStepNs = 2'100'000'000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return now - modifiedNs < kStepNs;
}

}  // namespace storage::platform
