#include "storage/tests/sharefs/share.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sharefs {

namespace {

using Clock = std::chrono::system_clock;

// Samba moves a file's write time this long after the first write through a handle.
constexpr auto kWriteTimeDelay = std::chrono::seconds(2);
// How often a lock request that may wait tries again.
constexpr auto kLockRetry = std::chrono::milliseconds(10);
// How long a refused lock waits at most for the releases the kernels sent before it.
constexpr auto kSettleWait = std::chrono::milliseconds(50);
constexpr auto kSettleStep = std::chrono::microseconds(200);

// A backing file, whichever name or node number it is reached by.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileKey&) const = default;
};

FileKey keyOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The path through which a file held by a descriptor opens again (O_PATH descriptors
// cannot read or write).
std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

timespec toTimespec(Clock::time_point time) {
    const auto since = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One file or folder as a mount's kernel knows it: a node number of that mount, and an
// O_PATH descriptor that follows the file through renames and keeps its inode number
// from being given to another file while the kernel may still ask about it.
struct Node {
    Node(fuse_ino_t id_, int fd_, FileKey key_) : id(id_), fd(fd_), key(key_) {}
    ~Node() { ::close(fd); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const fuse_ino_t id;
    const int fd;
    const FileKey key;
    // Guarded by the mount's mutex.
    std::uint64_t lookups = 0;
    int openHandles = 0;
    // The size and modification time this mount's kernel was told last.
    bool shown = false;
    off_t shownSize = 0;
    timespec shownMtime{};
};

// One open of a file through a mount: a backing descriptor of its own, so that the
// open-file-description locks taken through it belong to it alone.
struct Handle {
    int fd = -1;
    std::shared_ptr<Node> node;
    std::atomic<bool> wrote{false};
};

struct Directory {
    DIR* stream = nullptr;
    off_t offset = 0;
    dirent* entry = nullptr;
};

// What the share knows of one backing file across both mounts.
struct FileState {
    int handles = 0;  // open through either mount
    // Requests that change the file's data, in progress, and whether a mount's cached
    // data must go once its own such requests are done (see Change).
    int changing[2] = {0, 0};
    bool staleAt[2] = {false, false};
    // mtime=samba: the handles that wrote and are open, the time before the first of their
    // writes, when the reported time moves, and the time it stays at after a close.
    int writers = 0;
    timespec before{};
    Clock::time_point moveAt{};
    bool pinned = false;
    timespec pinnedTime{};

    bool unused() const {
        return handles == 0 && writers == 0 && changing[0] == 0 && changing[1] == 0 &&
               !staleAt[0] && !staleAt[1];
    }
};

class Mount;

}  // namespace

struct ShareState {
    Options options;
    int root = -1;  // O_PATH
    std::mutex mutex;
    std::map<FileKey, FileState> files;
    std::unique_ptr<Mount> mounts[2];
    fuse_lowlevel_ops operations{};
    // What the kernels have not released yet; at the end, what an aborted connection left.
    // Guarded by mutex.
    std::set<Handle*> handles;
    std::set<Directory*> directories;

    ShareState() = default;
    ~ShareState();
    ShareState(const ShareState&) = delete;
    ShareState& operator=(const ShareState&) = delete;

    void releaseFile(std::map<FileKey, FileState>::iterator file) {
        if (file->second.unused()) {
            files.erase(file);
        }
    }
};

namespace {

class Mount {
  public:
    Mount(ShareState& share_, int index_) : share(share_), index(index_) {
        const int fd = ::open(procPath(share.root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            throw std::system_error(errno, std::generic_category(), "backing folder");
        }
        auto root = std::make_shared<Node>(FUSE_ROOT_ID, fd, keyOf(st));
        root->lookups = 1;
        ids_[root->key] = FUSE_ROOT_ID;
        nodes_[FUSE_ROOT_ID] = std::move(root);
    }

    ShareState& share;
    const int index;
    fuse_session* session = nullptr;
    // Requests taken from the session's device and not yet answered (see SessionLoop).
    std::atomic<int> active{0};

    Mount& other() const { return *share.mounts[1 - index]; }

    std::shared_ptr<Node> node(fuse_ino_t id) {
        std::lock_guard lock(mutex_);
        const auto found = nodes_.find(id);
        return found == nodes_.end() ? nullptr : found->second;
    }

    // The node of the file `fd` (O_PATH, taken over) stands for, one lookup more.
    std::shared_ptr<Node> remember(int fd, const struct stat& st) {
        std::lock_guard lock(mutex_);
        const FileKey key = keyOf(st);
        if (const auto known = ids_.find(key); known != ids_.end()) {
            ::close(fd);
            std::shared_ptr<Node> node = nodes_.at(known->second);
            ++node->lookups;
            return node;
        }
        auto node = std::make_shared<Node>(next_++, fd, key);
        node->lookups = 1;
        ids_[key] = node->id;
        nodes_[node->id] = node;
        return node;
    }

    void forget(fuse_ino_t id, std::uint64_t count) {
        std::lock_guard lock(mutex_);
        const auto found = nodes_.find(id);
        if (id == FUSE_ROOT_ID || found == nodes_.end()) {
            return;
        }
        Node& node = *found->second;
        node.lookups -= std::min(count, node.lookups);
        if (node.lookups == 0) {
            if (const auto key = ids_.find(node.key); key != ids_.end() && key->second == id) {
                ids_.erase(key);
            }
            nodes_.erase(found);
        }
    }

    void opened(Node& node, int change) {
        std::lock_guard lock(mutex_);
        node.openHandles += change;
    }

    // The node number of `key` when this mount holds it open, else 0.
    fuse_ino_t openedId(FileKey key) {
        std::lock_guard lock(mutex_);
        const auto found = ids_.find(key);
        if (found == ids_.end()) {
            return 0;
        }
        const Node& node = *nodes_.at(found->second);
        return node.openHandles > 0 ? node.id : 0;
    }

    // The attributes to tell this mount's kernel (reported times applied), remembered.
    struct stat show(Node& node, struct stat st);

    // Whether the file still has the size and time this mount's kernel was told last.
    bool unchangedSinceShown(Node& node, const struct stat& st) {
        std::lock_guard lock(mutex_);
        return node.shown && node.shownSize == st.st_size && node.shownMtime == st.st_mtim;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<fuse_ino_t, std::shared_ptr<Node>> nodes_;
    std::map<FileKey, fuse_ino_t> ids_;
    fuse_ino_t next_ = FUSE_ROOT_ID + 1;
};

Mount& mountOf(fuse_req_t req) {
    return *static_cast<Mount*>(fuse_req_userdata(req));
}

const Options& optionsOf(fuse_req_t req) {
    return mountOf(req).share.options;
}

Handle& handleOf(const fuse_file_info* fi) {
    return *reinterpret_cast<Handle*>(fi->fh);
}

// The wait of a slow network, before a request is answered.
void travel(fuse_req_t req) {
    if (const unsigned long latency = optionsOf(req).latencyUs; latency != 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(latency));
    }
}

void fail(fuse_req_t req, int error) {
    fuse_reply_err(req, error);
}

// --- reported times (mtime=samba) --------------------------------------------------------

void applyReportedTime(ShareState& share, struct stat& st) {
    if (share.options.mtime != Mtime::Samba) {
        return;
    }
    std::lock_guard lock(share.mutex);
    const auto found = share.files.find(keyOf(st));
    if (found == share.files.end() || found->second.writers == 0) {
        return;
    }
    const FileState& file = found->second;
    if (file.pinned) {
        st.st_mtim = file.pinnedTime;
    } else if (Clock::now() < file.moveAt) {
        st.st_mtim = file.before;
    } else {
        st.st_mtim = toTimespec(file.moveAt);
    }
}

struct stat Mount::show(Node& node, struct stat st) {
    applyReportedTime(share, st);
    std::lock_guard lock(mutex_);
    node.shown = true;
    node.shownSize = st.st_size;
    node.shownMtime = st.st_mtim;
    return st;
}

// Before a handle's first write: the reported time holds still from here on.
void beforeWrite(ShareState& share, Handle& handle) {
    if (share.options.mtime != Mtime::Samba || handle.wrote.exchange(true)) {
        return;
    }
    struct stat st {};
    ::fstat(handle.fd, &st);
    std::lock_guard lock(share.mutex);
    FileState& file = share.files[handle.node->key];
    if (file.writers++ == 0) {
        file.before = st.st_mtim;
        file.moveAt = Clock::now() + kWriteTimeDelay;
        file.pinned = false;
    }
}

// At the close of a handle that wrote: the file takes the time of the close.
void afterWriterClosed(ShareState& share, Handle& handle) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT}, now};
    ::futimens(handle.fd, times);
    std::lock_guard lock(share.mutex);
    const auto file = share.files.find(handle.node->key);
    if (file == share.files.end()) {
        return;
    }
    --file->second.writers;
    file->second.pinned = true;
    file->second.pinnedTime = now;
    share.releaseFile(file);
}

// A modification time set on purpose stays as set while writers are open.
void pinReportedTime(ShareState& share, const struct stat& st) {
    if (share.options.mtime != Mtime::Samba) {
        return;
    }
    std::lock_guard lock(share.mutex);
    const auto file = share.files.find(keyOf(st));
    if (file != share.files.end() && file->second.writers > 0) {
        file->second.pinned = true;
        file->second.pinnedTime = st.st_mtim;
    }
}

// --- data_cache=coherent: a change through one mount drops the other's cached data -------

void invalidate(Mount& mount, FileKey key, off_t offset, off_t length) {
    if (const fuse_ino_t id = mount.openedId(key); id != 0 && mount.session != nullptr) {
        fuse_lowlevel_notify_inval_inode(mount.session, id, offset, length);
    }
}

// One request that changes a file's data through `mount`. The kernel holds the pages a
// write covers locked until the write is answered, and dropping the other mount's pages
// waits for their locks: two writes through both mounts at once would each wait for the
// other. So a mount whose own change is in progress has its cached data dropped when its
// last change is answered, and every other drop happens before the answer.
class Change {
  public:
    Change(Mount& mount, FileKey key) : mount_(mount), key_(key) {
        active_ = mount.share.options.dataCache == DataCache::Coherent;
        if (active_) {
            std::lock_guard lock(mount.share.mutex);
            ++mount.share.files[key].changing[mount.index];
        }
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // The change happened: the other mount's copy of [offset, offset + length) (0: to the
    // end) goes now, or when the other mount's own changes are answered.
    void happened(off_t offset, off_t length) {
        if (!active_) {
            return;
        }
        Mount& other = mount_.other();
        bool now = false;
        {
            std::lock_guard lock(mount_.share.mutex);
            FileState& file = mount_.share.files[key_];
            if (file.changing[other.index] == 0) {
                now = true;
            } else {
                file.staleAt[other.index] = true;
            }
        }
        if (now) {
            invalidate(other, key_, offset, length);
        }
    }

    // After the answer.
    ~Change() {
        if (!active_) {
            return;
        }
        bool stale = false;
        {
            std::lock_guard lock(mount_.share.mutex);
            const auto file = mount_.share.files.find(key_);
            FileState& state = file->second;
            if (--state.changing[mount_.index] == 0 && state.staleAt[mount_.index]) {
                state.staleAt[mount_.index] = false;
                stale = true;
            }
            mount_.share.releaseFile(file);
        }
        if (stale) {
            invalidate(mount_, key_, 0, 0);
        }
    }

  private:
    Mount& mount_;
    FileKey key_;
    bool active_ = false;
};

// --- names and attributes ---------------------------------------------------------------

double timeout(fuse_req_t req) {
    return optionsOf(req).attrTimeout;
}

// Looks `name` up in the folder `dir`: the entry to answer with, one lookup counted.
int lookUp(fuse_req_t req, int dir, const char* name, fuse_entry_param& entry) {
    Mount& mount = mountOf(req);
    const int fd = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat st {};
    if (::fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    const std::shared_ptr<Node> node = mount.remember(fd, st);
    entry = {};
    entry.ino = node->id;
    entry.attr = mount.show(*node, st);
    entry.attr_timeout = timeout(req);
    entry.entry_timeout = timeout(req);
    return 0;
}

void replyEntry(fuse_req_t req, const fuse_entry_param& entry) {
    if (fuse_reply_entry(req, &entry) != 0) {
        mountOf(req).forget(entry.ino, 1);
    }
}

void doInit(void* data, fuse_conn_info* conn) {
    const Mount& mount = *static_cast<Mount*>(data);
    conn->want &=
        ~(FUSE_CAP_SPLICE_READ | FUSE_CAP_SPLICE_WRITE | FUSE_CAP_SPLICE_MOVE |
          FUSE_CAP_WRITEBACK_CACHE | FUSE_CAP_AUTO_INVAL_DATA | FUSE_CAP_EXPLICIT_INVAL_DATA);
    if (mount.share.options.dataCache == DataCache::Lock) {
        // the kernel drops a file's pages when refreshed attributes show another size or time
        conn->want |= conn->capable & FUSE_CAP_AUTO_INVAL_DATA;
    }
    conn->want |= conn->capable & FUSE_CAP_ATOMIC_O_TRUNC;
}

void doLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    travel(req);
    const std::shared_ptr<Node> dir = mountOf(req).node(parent);
    if (!dir) {
        return fail(req, ESTALE);
    }
    fuse_entry_param entry{};
    // No negative entries: a name made through the other mount is found at once.
    if (const int error = lookUp(req, dir->fd, name, entry); error != 0) {
        return fail(req, error);
    }
    replyEntry(req, entry);
}

void doForget(fuse_req_t req, fuse_ino_t ino, std::uint64_t count) {
    mountOf(req).forget(ino, count);
    fuse_reply_none(req);
}

void doForgetMulti(fuse_req_t req, std::size_t count, fuse_forget_data* forgets) {
    for (std::size_t i = 0; i < count; ++i) {
        mountOf(req).forget(forgets[i].ino, forgets[i].nlookup);
    }
    fuse_reply_none(req);
}

void doGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    travel(req);
    const std::shared_ptr<Node> node = mountOf(req).node(ino);
    if (!node) {
        return fail(req, ESTALE);
    }
    struct stat st {};
    const int rc = fi != nullptr
                       ? ::fstat(handleOf(fi).fd, &st)
                       : ::fstatat(node->fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    if (rc != 0) {
        return fail(req, errno);
    }
    const struct stat shown = mountOf(req).show(*node, st);
    fuse_reply_attr(req, &shown, timeout(req));
}

void doSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int toSet, fuse_file_info* fi) {
    travel(req);
    Mount& mount = mountOf(req);
    const std::shared_ptr<Node> node = mount.node(ino);
    if (!node) {
        return fail(req, ESTALE);
    }
    Handle* handle = fi != nullptr ? &handleOf(fi) : nullptr;
    const std::string path = procPath(node->fd);
    if ((toSet & FUSE_SET_ATTR_MODE) != 0) {
        const int rc = handle != nullptr ? ::fchmod(handle->fd, attr->st_mode)
                                         : ::chmod(path.c_str(), attr->st_mode);
        if (rc != 0) {
            return fail(req, errno);
        }
    }
    if ((toSet & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) != 0) {
        const uid_t uid = (toSet & FUSE_SET_ATTR_UID) != 0 ? attr->st_uid : static_cast<uid_t>(-1);
        const gid_t gid = (toSet & FUSE_SET_ATTR_GID) != 0 ? attr->st_gid : static_cast<gid_t>(-1);
        if (::fchownat(node->fd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EPERM) {
            return fail(req, errno);
        }
    }
    std::optional<Change> change;
    if ((toSet & FUSE_SET_ATTR_SIZE) != 0) {
        if (handle != nullptr) {
            beforeWrite(mount.share, *handle);
        }
        change.emplace(mount, node->key);
        const int rc = handle != nullptr ? ::ftruncate(handle->fd, attr->st_size)
                                         : ::truncate(path.c_str(), attr->st_size);
        if (rc != 0) {
            return fail(req, errno);
        }
        change->happened(0, 0);
    }
    if ((toSet & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME)) != 0) {
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if ((toSet & FUSE_SET_ATTR_ATIME_NOW) != 0) {
            times[0].tv_nsec = UTIME_NOW;
        } else if ((toSet & FUSE_SET_ATTR_ATIME) != 0) {
            times[0] = attr->st_atim;
        }
        if ((toSet & FUSE_SET_ATTR_MTIME_NOW) != 0) {
            times[1].tv_nsec = UTIME_NOW;
        } else if ((toSet & FUSE_SET_ATTR_MTIME) != 0) {
            times[1] = attr->st_mtim;
        }
        const int rc = handle != nullptr ? ::futimens(handle->fd, times)
                                         : ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        if (rc != 0) {
            return fail(req, errno);
        }
    }
    struct stat st {};
    if (::fstatat(node->fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(req, errno);
    }
    if ((toSet & FUSE_SET_ATTR_MTIME) != 0) {
        pinReportedTime(mount.share, st);
    }
    const struct stat shown = mount.show(*node, st);
    fuse_reply_attr(req, &shown, timeout(req));
}

void doReadlink(fuse_req_t req, fuse_ino_t ino) {
    travel(req);
    const std::shared_ptr<Node> node = mountOf(req).node(ino);
    if (!node) {
        return fail(req, ESTALE);
    }
    char target[PATH_MAX + 1];
    const ssize_t length = ::readlinkat(node->fd, "", target, sizeof target - 1);
    if (length < 0) {
        return fail(req, errno);
    }
    target[length] = '\0';
    fuse_reply_readlink(req, target);
}

void doMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    travel(req);
    const std::shared_ptr<Node> dir = mountOf(req).node(parent);
    if (!dir) {
        return fail(req, ESTALE);
    }
    if (::mkdirat(dir->fd, name, mode) != 0) {
        return fail(req, errno);
    }
    fuse_entry_param entry{};
    if (const int error = lookUp(req, dir->fd, name, entry); error != 0) {
        return fail(req, error);
    }
    replyEntry(req, entry);
}

void removeName(fuse_req_t req, fuse_ino_t parent, const char* name, int flags) {
    travel(req);
    const std::shared_ptr<Node> dir = mountOf(req).node(parent);
    if (!dir) {
        return fail(req, ESTALE);
    }
    fail(req, ::unlinkat(dir->fd, name, flags) == 0 ? 0 : errno);
}

void doUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeName(req, parent, name, 0);
}

void doRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeName(req, parent, name, AT_REMOVEDIR);
}

// rename=refuse_open, as a client that speaks SMB to the server: nothing open may be
// renamed or renamed over, and an existing target is deleted before the rename.
int renameRefusingOpen(ShareState& share, int fromDir, const char* from, int toDir, const char* to,
                       unsigned flags) {
    if ((flags & RENAME_EXCHANGE) != 0) {
        return EINVAL;
    }
    std::lock_guard lock(share.mutex);
    const auto isOpen = [&share](const struct stat& st) {
        const auto file = share.files.find(keyOf(st));
        return file != share.files.end() && file->second.handles > 0;
    };
    struct stat source {};
    if (::fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    struct stat target {};
    const bool targetExists = ::fstatat(toDir, to, &target, AT_SYMLINK_NOFOLLOW) == 0;
    if (isOpen(source) || (targetExists && isOpen(target))) {
        return EBUSY;
    }
    if (targetExists && keyOf(source) != keyOf(target)) {
        if ((flags & RENAME_NOREPLACE) != 0) {
            return EEXIST;
        }
        const bool folder = S_ISDIR(target.st_mode);
        if (folder != S_ISDIR(source.st_mode)) {
            return folder ? EISDIR : ENOTDIR;
        }
        if (::unlinkat(toDir, to, folder ? AT_REMOVEDIR : 0) != 0) {
            return errno;
        }
    }
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

void doRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent,
              const char* newName, unsigned int flags) {
    travel(req);
    Mount& mount = mountOf(req);
    const std::shared_ptr<Node> from = mount.node(parent);
    const std::shared_ptr<Node> to = mount.node(newParent);
    if (!from || !to) {
        return fail(req, ESTALE);
    }
    if (mount.share.options.rename == Rename::RefuseOpen) {
        return fail(req, renameRefusingOpen(mount.share, from->fd, name, to->fd, newName, flags));
    }
    fail(req, ::renameat2(from->fd, name, to->fd, newName, flags) == 0 ? 0 : errno);
}

// --- files ------------------------------------------------------------------------------

// The flags of a backing open: what the kernel already did (creating, appending at its
// idea of the end) or what the backing file need not do (direct I/O) left out.
int backingFlags(int flags) {
    return (flags & ~(O_CREAT | O_EXCL | O_NOCTTY | O_APPEND | O_DIRECT)) | O_CLOEXEC;
}

// How the kernel may cache the data of a file just opened.
void setCaching(fuse_req_t req, Node& node, const struct stat& st, bool truncated,
                fuse_file_info* fi) {
    Mount& mount = mountOf(req);
    switch (mount.share.options.dataCache) {
        case DataCache::None:
            fi->direct_io = 1;
            break;
        case DataCache::Coherent:
            fi->keep_cache = 0;  // nothing held while the file was closed is trusted
            break;
        case DataCache::Lock: {
            // As an NFS client at open: cached data stays while the file shows the same
            // size and time; otherwise data and attributes are fetched again.
            struct stat reported = st;
            applyReportedTime(mount.share, reported);
            fi->keep_cache = !truncated && mount.unchangedSinceShown(node, reported) ? 1 : 0;
            if (fi->keep_cache == 0) {
                fuse_lowlevel_notify_inval_inode(mount.session, node.id, -1, 0);
            }
            break;
        }
    }
}

void closeHandle(Mount& mount, Handle* handle) {
    ShareState& share = mount.share;
    if (handle->wrote) {
        afterWriterClosed(share, *handle);
    }
    {
        std::lock_guard lock(share.mutex);
        ::close(handle->fd);
        share.handles.erase(handle);
        const auto file = share.files.find(handle->node->key);
        if (file != share.files.end()) {
            --file->second.handles;
            share.releaseFile(file);
        }
    }
    mount.opened(*handle->node, -1);
    delete handle;
}

void doOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    travel(req);
    Mount& mount = mountOf(req);
    const std::shared_ptr<Node> node = mount.node(ino);
    if (!node) {
        return fail(req, ESTALE);
    }
    struct stat st {};
    if (::fstatat(node->fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(req, errno);
    }
    if (st.st_nlink == 0) {
        // Deleted or renamed over since this mount looked the name up: the kernel looks
        // the name up again, as after a stale NFS handle.
        return fail(req, ESTALE);
    }
    const bool truncates = (fi->flags & O_TRUNC) != 0;
    std::optional<Change> change;
    if (truncates) {
        change.emplace(mount, node->key);
    }
    auto handle = std::make_unique<Handle>();
    handle->node = node;
    {
        std::lock_guard lock(mount.share.mutex);
        handle->fd = ::open(procPath(node->fd).c_str(), backingFlags(fi->flags));
        if (handle->fd < 0) {
            const int error = errno;
            return fail(req, error);
        }
        ++mount.share.files[node->key].handles;
        mount.share.handles.insert(handle.get());
    }
    mount.opened(*node, 1);
    if (change) {
        change->happened(0, 0);
    }
    ::fstat(handle->fd, &st);
    setCaching(req, *node, st, truncates, fi);
    fi->fh = reinterpret_cast<std::uint64_t>(handle.get());
    if (fuse_reply_open(req, fi) == 0) {
        handle.release();
    } else {
        closeHandle(mount, handle.release());
    }
}

void doCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
              fuse_file_info* fi) {
    travel(req);
    Mount& mount = mountOf(req);
    const std::shared_ptr<Node> dir = mount.node(parent);
    if (!dir) {
        return fail(req, ESTALE);
    }
    const int flags =
        (fi->flags & ~(O_NOCTTY | O_APPEND | O_DIRECT | O_CREAT)) | O_CREAT | O_CLOEXEC;
    auto handle = std::make_unique<Handle>();
    struct stat st {};
    int pathFd = -1;
    {
        std::lock_guard lock(mount.share.mutex);
        handle->fd = ::openat(dir->fd, name, flags, mode);
        if (handle->fd < 0) {
            const int error = errno;
            return fail(req, error);
        }
        pathFd = ::open(procPath(handle->fd).c_str(), O_PATH | O_CLOEXEC);
        if (pathFd < 0 || ::fstat(handle->fd, &st) != 0) {
            const int error = errno;
            ::close(handle->fd);
            if (pathFd >= 0) {
                ::close(pathFd);
            }
            return fail(req, error);
        }
        ++mount.share.files[keyOf(st)].handles;
        mount.share.handles.insert(handle.get());
    }
    handle->node = mount.remember(pathFd, st);
    Node& node = *handle->node;
    mount.opened(node, 1);
    if ((fi->flags & O_TRUNC) != 0) {
        Change(mount, node.key).happened(0, 0);
    }
    fuse_entry_param entry{};
    entry.ino = node.id;
    entry.attr = mount.show(node, st);
    entry.attr_timeout = timeout(req);
    entry.entry_timeout = timeout(req);
    if (mount.share.options.dataCache == DataCache::None) {
        fi->direct_io = 1;
    }
    fi->fh = reinterpret_cast<std::uint64_t>(handle.get());
    if (fuse_reply_create(req, &entry, fi) == 0) {
        handle.release();
    } else {
        closeHandle(mount, handle.release());
        mount.forget(entry.ino, 1);
    }
}

void doRead(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* fi) {
    travel(req);
    std::vector<char> buffer(size);
    const ssize_t done = ::pread(handleOf(fi).fd, buffer.data(), size, offset);
    if (done < 0) {
        return fail(req, errno);
    }
    fuse_reply_buf(req, buffer.data(), static_cast<std::size_t>(done));
}

void doWrite(fuse_req_t req, fuse_ino_t, const char* data, std::size_t size, off_t offset,
             fuse_file_info* fi) {
    travel(req);
    Mount& mount = mountOf(req);
    Handle& handle = handleOf(fi);
    beforeWrite(mount.share, handle);
    Change change(mount, handle.node->key);
    const ssize_t done = ::pwrite(handle.fd, data, size, offset);
    if (done < 0) {
        return fail(req, errno);
    }
    change.happened(offset, done);
    fuse_reply_write(req, static_cast<std::size_t>(done));
}

void doFlush(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    // Nothing is buffered here, and locks go with the handle at its release, not with the
    // closing process as classic record locks would.
    travel(req);
    fail(req, 0);
}

void doRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    // No wait: the kernel does not wait for this answer, and the handle's locks must go
    // as soon as the program closed its last descriptor.
    closeHandle(mountOf(req), &handleOf(fi));
    fail(req, 0);
}

void doFsync(fuse_req_t req, fuse_ino_t, int dataOnly, fuse_file_info* fi) {
    travel(req);
    const int fd = handleOf(fi).fd;
    fail(req, (dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : errno);
}

// --- folders ----------------------------------------------------------------------------

void doOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    travel(req);
    const std::shared_ptr<Node> node = mountOf(req).node(ino);
    if (!node) {
        return fail(req, ESTALE);
    }
    const int fd = ::openat(node->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return fail(req, errno);
    }
    auto dir = std::make_unique<Directory>();
    dir->stream = ::fdopendir(fd);
    if (dir->stream == nullptr) {
        const int error = errno;
        ::close(fd);
        return fail(req, error);
    }
    fi->fh = reinterpret_cast<std::uint64_t>(dir.get());
    ShareState& share = mountOf(req).share;
    {
        std::lock_guard lock(share.mutex);
        share.directories.insert(dir.get());
    }
    if (fuse_reply_open(req, fi) == 0) {
        dir.release();
        return;
    }
    std::lock_guard lock(share.mutex);
    share.directories.erase(dir.get());
    ::closedir(dir->stream);
}

void doReaddir(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* fi) {
    travel(req);
    Directory& dir = *reinterpret_cast<Directory*>(fi->fh);
    if (offset != dir.offset) {
        ::seekdir(dir.stream, offset);
        dir.entry = nullptr;
        dir.offset = offset;
    }
    std::vector<char> buffer(size);
    std::size_t used = 0;
    for (;;) {
        if (dir.entry == nullptr) {
            errno = 0;
            dir.entry = ::readdir(dir.stream);
            if (dir.entry == nullptr) {
                if (errno != 0 && used == 0) {
                    return fail(req, errno);
                }
                break;
            }
        }
        struct stat st {};
        st.st_ino = dir.entry->d_ino;
        st.st_mode = static_cast<mode_t>(dir.entry->d_type) << 12;
        const off_t next = dir.entry->d_off;
        const std::size_t length =
            fuse_add_direntry(req, buffer.data() + used, size - used, dir.entry->d_name, &st, next);
        if (length > size - used) {
            break;  // the entry waits for the next call
        }
        used += length;
        dir.entry = nullptr;
        dir.offset = next;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void doReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    auto* dir = reinterpret_cast<Directory*>(fi->fh);
    ShareState& share = mountOf(req).share;
    {
        std::lock_guard lock(share.mutex);
        share.directories.erase(dir);
    }
    ::closedir(dir->stream);
    delete dir;
    fail(req, 0);
}

void doFsyncdir(fuse_req_t req, fuse_ino_t, int, fuse_file_info*) {
    travel(req);
    fail(req, 0);
}

void doStatfs(fuse_req_t req, fuse_ino_t) {
    travel(req);
    struct statvfs st {};
    if (::fstatvfs(mountOf(req).share.root, &st) != 0) {
        return fail(req, errno);
    }
    fuse_reply_statfs(req, &st);
}

// --- byte-range locks (locks=forward) ---------------------------------------------------

// A lock through a mount is an open-file-description lock on the handle's own backing
// descriptor: it conflicts with every other handle's, through either mount, and goes
// when the handle is released. Ranges pass through unchanged (offsets up to 2^63).

// The kernel answers close(2) before the server has the release of the file: a lock held
// through a file a program has just closed may still be in place when another program,
// told of the close, asks for it. A real client waits for its close to be answered. So a
// refused lock is tried again once every request the kernels sent before it is answered
// (nothing waits on either device, no request in progress but this one), for a while.
bool quiet(Mount& mount, int ownRequests) {
    if (mount.session == nullptr) {
        return true;
    }
    pollfd waiting{fuse_session_fd(mount.session), POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0) {
        return false;
    }
    return mount.active.load() <= ownRequests;
}

void settle(Mount& asking) {
    const auto deadline = std::chrono::steady_clock::now() + kSettleWait;
    while (!(quiet(asking, 1) && quiet(asking.other(), 0)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kSettleStep);
    }
}

bool refused(int error) {
    return error == EAGAIN || error == EACCES;
}

void doGetlk(fuse_req_t req, fuse_ino_t, fuse_file_info* fi, struct flock* lock) {
    travel(req);
    struct flock probe {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        probe = *lock;
        probe.l_pid = 0;
        if (::fcntl(handleOf(fi).fd, F_OFD_GETLK, &probe) != 0) {
            return fail(req, errno);
        }
        if (probe.l_type == F_UNLCK || attempt == 1) {
            break;
        }
        settle(mountOf(req));
    }
    fuse_reply_lock(req, &probe);
}

void doSetlk(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi, struct flock* lock, int wait) {
    travel(req);
    Mount& mount = mountOf(req);
    struct flock request = *lock;
    request.l_pid = 0;
    bool settled = false;
    for (;;) {
        if (::fcntl(handleOf(fi).fd, F_OFD_SETLK, &request) == 0) {
            break;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (!refused(error)) {
            return fail(req, error);
        }
        if (!settled) {
            settle(mount);
            settled = true;
            continue;
        }
        if (wait == 0) {
            return fail(req, error);
        }
        // A waiting request tries again until it gets the lock or its caller gives up.
        if (fuse_req_interrupted(req) != 0 || fuse_session_exited(mount.session) != 0) {
            return fail(req, EINTR);
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    if (request.l_type != F_UNLCK && mount.share.options.dataCache == DataCache::Lock) {
        // As an NFS client that takes a lock: what it cached of the file is read again.
        fuse_lowlevel_notify_inval_inode(mount.session, ino, 0, 0);
    }
    fail(req, 0);
}

fuse_lowlevel_ops makeOperations(Locks locks) {
    fuse_lowlevel_ops ops{};
    ops.init = doInit;
    ops.lookup = doLookup;
    ops.forget = doForget;
    ops.forget_multi = doForgetMulti;
    ops.getattr = doGetattr;
    ops.setattr = doSetattr;
    ops.readlink = doReadlink;
    ops.mkdir = doMkdir;
    ops.unlink = doUnlink;
    ops.rmdir = doRmdir;
    ops.rename = doRename;
    ops.open = doOpen;
    ops.create = doCreate;
    ops.read = doRead;
    ops.write = doWrite;
    ops.flush = doFlush;
    ops.release = doRelease;
    ops.fsync = doFsync;
    ops.opendir = doOpendir;
    ops.readdir = doReaddir;
    ops.releasedir = doReleasedir;
    ops.fsyncdir = doFsyncdir;
    ops.statfs = doStatfs;
    if (locks == Locks::Forward) {
        // Without these the kernel keeps the locks of each mount to itself.
        ops.getlk = doGetlk;
        ops.setlk = doSetlk;
    }
    return ops;
}

}  // namespace

ShareState::~ShareState() {
    for (Handle* handle : handles) {
        ::close(handle->fd);
        delete handle;
    }
    for (Directory* dir : directories) {
        ::closedir(dir->stream);
        delete dir;
    }
    for (auto& mount : mounts) {
        mount.reset();
    }
    if (root >= 0) {
        ::close(root);
    }
}

Share::Share(const Options& options, const std::string& backing)
    : state_(std::make_unique<ShareState>()) {
    state_->options = options;
    state_->operations = makeOperations(options.locks);
    state_->root = ::open(backing.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state_->root < 0) {
        throw std::system_error(errno, std::generic_category(), backing);
    }
    for (int index = 0; index < 2; ++index) {
        state_->mounts[index] = std::make_unique<Mount>(*state_, index);
    }
}

Share::~Share() = default;

const fuse_lowlevel_ops& Share::operations() const {
    return state_->operations;
}

void* Share::sessionData(int index) {
    return state_->mounts[index].get();
}

void Share::attach(int index, fuse_session* session) {
    state_->mounts[index]->session = session;
}

std::atomic<int>& Share::activity(int index) {
    return state_->mounts[index]->active;
}

}  // namespace sharefs
