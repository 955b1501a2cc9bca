#include "storage/platform/os_file.h"

#include <chrono>

// What OsFile does alike on every system; the rest is in os_file_posix.cpp and
// os_file_windows.cpp.
namespace storage::platform {

OsFile::~OsFile() {
    close();
}

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), readWrite_(other.readWrite_) {
    other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        readWrite_ = other.readWrite_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileStamp::recent() const {
    // The coarsest step among the file systems a shared folder lives on: two seconds (and
    // a tenth for the clocks of two machines).
    constexpr std::int64_t kStepNs = 2'100'000'000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return now - modifiedNs < kStepNs;
}

}  // namespace storage::platform
