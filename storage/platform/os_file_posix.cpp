#include "storage/platform/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"
#include "storage/platform/platform_errors.h"

namespace storage::platform {

OsFile OsFile::openExisting(const std::string& path, bool readWrite) {
    auto found = findExisting(path);
    if (!found && putBackAside(path)) {
        found = findExisting(path);  // a replace on a share was cut short (see renameFile)
    }
    if (!found) {
        raiseOsError(OsOperation::Open, kFileNotFound, path, ENOENT);
    }
    const std::string real = osPath(*found);
    int fd;
    do {
        fd = ::open(real.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        raiseOsError(OsOperation::Open, kAccessDenied, path, errno);
    }
    return OsFile(fd, path, readWrite);
}

OsFile OsFile::create(const std::string& path) {
    const std::string real = osPath(path);
    int fd;
    do {
        fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        raiseOsError(OsOperation::Create, kCouldNotCreate, path, errno);
    }
    return OsFile(fd, path, true);
}

std::optional<OsFile> OsFile::createClaimed(const std::string& path) {
    const std::string real = osPath(path);
    int fd;
    do {
        fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        raiseOsError(OsOperation::Create, kCouldNotCreate, path, errno);
    }
    OsFile file(fd, path, true);
    struct stat st {};
    // Between the creation and the claim another process may have taken the unclaimed
    // file for an abandoned one and removed it: then it has no name any more.
    if (!file.tryClaimOpenMode(OpenShare::Exclusive) || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        return std::nullopt;
    }
    return file;
}

void OsFile::close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // a failed close still releases the descriptor on Linux
        fd_ = -1;
    }
}

void OsFile::closeChecked() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;  // the descriptor is released even when close reports an error
    if (::close(fd) != 0 && errno != EINTR) {
        raiseOsError(OsOperation::Close, kCloseFailed, path_, errno);
    }
}

std::uint64_t OsFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        raiseOsError(OsOperation::Size, kSizeFailed, path_, errno);
    }
    return measuredSize(static_cast<std::uint64_t>(st.st_size));
}

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.links = static_cast<std::uint64_t>(st.st_nlink);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * kNsPerSecond + st.st_mtim.tv_nsec;
    s.changedNs = std::int64_t{st.st_ctim.tv_sec} * kNsPerSecond + st.st_ctim.tv_nsec;
    return s;
}

}  // namespace

FileStamp OsFile::stamp() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        raiseOsError(OsOperation::Size, kSizeFailed, path_, errno);
    }
    FileStamp stamp = stampOf(st);
    stamp.followsWrites = stampsFollowWrites_;
    stamp.size = measuredSize(stamp.size);
    return stamp;
}

std::optional<FileStamp> identityOfPath(const std::string& path) {
    const auto found = findExisting(path);
    if (!found) {
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(osPath(*found).c_str(), &st) != 0) {
        return std::nullopt;
    }
    return stampOf(st);
}

std::optional<FileStamp> stampOfPath(const std::string& path) {
    const auto found = findExisting(path);
    if (!found) {
        return std::nullopt;
    }
    const std::string real = osPath(*found);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) {
        return std::nullopt;
    }
    FileStamp stamp = stampOf(st);
    stamp.followsWrites = stampsFollowWritesAt(real);
    return stamp;
}

std::size_t OsFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            raiseOsError(OsOperation::Read, kReadFailed, path_, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool isDiskFull(int systemError) {
    return systemError == ENOSPC || systemError == EDQUOT;
}

void OsFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pwrite(fd_, in + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (isDiskFull(errno)) {
                raiseDiskFull(path_, length - done, errno);
            }
            raiseOsError(OsOperation::Write, kWriteFailed, path_, errno);
        }
        if (n == 0) {
            raiseOsError(OsOperation::Write, kWriteFailed, path_, EIO);
        }
        done += static_cast<std::size_t>(n);
    }
}

void OsFile::flush() {
    if (::fsync(fd_) != 0) {
        raiseOsError(OsOperation::Flush, kFlushFailed, path_, errno);
    }
}

void OsFile::truncate(std::uint64_t size) {
    int rc;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        raiseOsError(OsOperation::Truncate, kTruncateFailed, path_, errno);
    }
}

namespace {

struct flock makeLock(short type, std::uint64_t offset, std::uint64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // must be 0 for open-file-description locks
    return lock;
}

}  // namespace

bool OsFile::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
    struct flock lock = makeLock(kind == LockKind::Read ? F_RDLCK : F_WRLCK, offset, length);
    int rc;
    do {
        rc = ::fcntl(fd_, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        return true;
    }
    if (errno == EAGAIN || errno == EACCES) {
        return false;
    }
    raiseOsError(OsOperation::Lock, kCannotLock, path_, errno);
}

void OsFile::unlock(std::uint64_t offset, std::uint64_t length) {
    struct flock lock = makeLock(F_UNLCK, offset, length);
    int rc;
    do {
        rc = ::fcntl(fd_, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        raiseOsError(OsOperation::Unlock, kUnlockFailed, path_, errno);
    }
}

bool OsFile::tryClaimOpenMode(OpenShare share) {
    return tryLock(kOpenModeByte, 1, share == OpenShare::Shared ? LockKind::Read : LockKind::Write);
}

bool renameReplacesOpenFiles(const std::string& path) {
    return fileSystemOf(path).replacesOpenFiles;
}

namespace {

bool renamed(const std::string& from, const std::string& to) {
    return ::rename(osPath(from).c_str(), osPath(to).c_str()) == 0;
}

}  // namespace

// On a local disk rename(2) replaces the target atomically. A share may not: the
// user-space SMB client removes the target first and then renames, so a rename that
// fails half-way leaves no file at all under the name. There the old file is first moved
// aside ("~NAME", which fails while another workstation holds it open and then changes
// nothing), the new one takes the name, and the old one goes; a rename that fails puts
// the old file back. A process killed in between leaves the old file aside, and the next
// open of the name puts it back (OsFile::openExisting).
void renameFile(const std::string& from, const std::string& to) {
    const auto existing = findExisting(to);
    if (!existing || fileSystemOf(to).replacesOpenFiles) {
        if (!renamed(from, existing ? *existing : to)) {
            raiseOsError(OsOperation::Rename, kRenameFailed, from, errno);
        }
        return;
    }
    const std::string aside = asideName(*existing);
    if (!renamed(*existing, aside)) {
        raiseOsError(OsOperation::Rename, kRenameFailed, to, errno);
    }
    if (!renamed(from, *existing)) {
        const int error = errno;
        renamed(aside, *existing);  // the old file as it was
        raiseOsError(OsOperation::Rename, kRenameFailed, from, error);
    }
    ::unlink(osPath(aside).c_str());
}

bool mayReplaceNow(const std::string& path) {
    const auto existing = findExisting(path);
    if (!existing || fileSystemOf(path).replacesOpenFiles) {
        return true;
    }
    const std::string aside = asideName(*existing);
    if (!renamed(*existing, aside)) {
        return false;
    }
    renamed(aside, *existing);  // (failing, the next open puts it back)
    return true;
}

bool putBackAside(const std::string& path) {
    if (exists(path)) {
        return false;
    }
    const auto aside = findExisting(asideName(path));
    return aside && renamed(*aside, folderOf(*aside) + fileNameOf(path));
}

void copyOwnerAndMode(const std::string& from, const std::string& to) noexcept {
    try {
        const std::string source = osPath(from);
        const std::string target = osPath(to);
        struct stat original {};
        if (::stat(source.c_str(), &original) != 0) {
            return;
        }
        // group and owner apart: a user who may not give the file away may still give it
        // the group, when a member of it
        [[maybe_unused]] const int group =
            ::chown(target.c_str(), static_cast<uid_t>(-1), original.st_gid);
        [[maybe_unused]] const int owner =
            ::chown(target.c_str(), original.st_uid, static_cast<gid_t>(-1));
        [[maybe_unused]] const int mode = ::chmod(target.c_str(), original.st_mode & 07777);
    } catch (...) {
        // a name that cannot be converted: the file keeps what it was created with
    }
}

void removeFile(const std::string& path) {
    const auto found = findExisting(path);
    if (!found) {
        return;
    }
    if (::unlink(osPath(*found).c_str()) != 0 && errno != ENOENT) {
        raiseOsError(OsOperation::Remove, kWriteFailed, path, errno);
    }
}

}  // namespace storage::platform
