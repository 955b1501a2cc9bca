#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/platform/engine_error.h"

// One open file of the operating system, and the byte-range locks on it.
//
// Paths are Windows-1251 in memory; every open, rename and delete goes through the
// case-insensitive lookup of storage/platform/file_names.h, so "svogvr.dbf" opens
// "SVOGVR.DBF". Every refusal of the operating system becomes a DbfError naming the file
// (see raiseOsError in platform_errors.h), with errno kept in the error's context.
//
// Locks are open-file-description locks (fcntl F_OFD_SETLK). Unlike classic POSIX record
// locks they belong to this open file, not to the process: two OsFile objects on one
// file conflict with each other as two processes do, and closing one descriptor of a
// file does not drop the locks held through another. Offsets far beyond the end of the
// file lock as well as any other.
//
// Map of lock bytes in a table or index file (offsets in bytes):
//
//   OFFSET                    LENGTH        HELD BY
//   0                         0x7FFFFFFF    whole-file lock (pack copy)
//   0x40000000 + ...          1             record locks (Default, FoxLock protocols)
//   0x40000000                0x3FFFFFFF    file lock (Default, FoxLock)
//   0x7FFFFFFE                1             header lock (Default, FoxLock)
//   0xEFFFFFFF - n - 1        1             record locks (DB4Lock)
//   0xEFFFFFFF                1             header lock (DB4Lock); file lock up to 0xF0000000
//   1000000000 + n            1             record and header locks (ClipLock)
//   kOpenModeByte             1             shared / exclusive open (read / write lock)
//
// The open-mode byte lies beyond every range above, so that an exclusive open never
// collides with a record, header or file lock.
namespace storage::platform {

enum class LockKind { Read, Write };

// How an open file is shared with every other open of the same file (other processes,
// or other OsFile objects of this one). Shared opens coexist; an exclusive open fails
// while any other open exists, and every other open fails while it exists.
enum class OpenShare { Shared, Exclusive };

// What one fstat tells about an open file, to notice cheaply that another program changed
// it: every write moves the modification time (and usually the size), a truncation the
// size, and a rename or delete of the name the change time and the link count. Device and
// inode say which file a name stands for (see stampOfPath).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // since the epoch
    std::int64_t changedNs = 0;
    // Whether the file system moves the stamp at once for every write of every process (a
    // disk of this machine; see file_system.h). On a share it may lag behind for seconds.
    bool followsWrites = true;

    bool operator==(const FileStamp&) const = default;
    bool sameFile(const FileStamp& other) const {
        return device == other.device && inode == other.inode;
    }
    // Whether the next write may leave the stamp as it is: on a file system whose stamps lag
    // (followsWrites false) always; elsewhere when the modification time is too close to now
    // to tell two writes apart (file systems keep the time of a write in steps, a clock tick
    // here, two seconds on some), so that a second write in the same step changes nothing.
    bool mayMissNextWrite() const;
};

class OsFile {
  public:
    // The byte whose lock stands for the way the file is opened.
    static constexpr std::uint64_t kOpenModeByte = std::uint64_t{1} << 40;

    OsFile() = default;
    ~OsFile();
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;

    // Opens an existing file. "File %s could not be found" when it is missing, "Access
    // denied to file %s" when it cannot be opened.
    static OsFile openExisting(const std::string& path, bool readWrite);
    // Creates the file (empty; an existing one is cut to zero bytes), read-write.
    // "Could not create file %s" on failure.
    static OsFile create(const std::string& path);
    // Creates a file that must not exist yet, read-write, and claims it exclusively (see
    // tryClaimOpenMode). Nothing when the name is taken, or when another process removed
    // the new file before the claim was made (a clean-up of abandoned work files).
    // "Could not create file %s" on other failures.
    static std::optional<OsFile> createClaimed(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    // The path as handed in (Windows-1251).
    const std::string& path() const { return path_; }
    bool readWrite() const { return readWrite_; }

    // Closes the file; its locks go with it. Never throws.
    void close() noexcept;
    // Closes the file and reports a refusal: "Error in Close of file %s" (before a rename,
    // where a lost write must not go unnoticed).
    void closeChecked();

    // "Error getting FileSize for file %s". On a file system whose attributes may be cached
    // (a share), the size the system tells is checked by reading at its end: the bytes that
    // reads find are what counts, so another workstation's append is never missed.
    std::uint64_t size() const;
    // One fstat of the open file ("Error getting FileSize for file %s"); its size measured
    // as size() measures it.
    FileStamp stamp() const;
    // What the file system of this open file promises (file_system.h): stamps that move with
    // every write, mappings that see other processes' writes.
    bool stampsFollowWrites() const { return stampsFollowWrites_; }
    bool mappingsCoherent() const { return mappingsCoherent_; }
    // Reads up to `length` bytes at `offset`; fewer only at the end of the file. Returns
    // the count read. "Error on Read of file %s".
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const;
    // Writes all `length` bytes at `offset`. "Error writing to %s".
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t length);
    // "Error on Flush for file %s".
    void flush();
    // "Error in Truncate of file %s".
    void truncate(std::uint64_t size);

    // Asks for a lock on [offset, offset + length) without waiting. False when another
    // open of the file holds a conflicting lock; other refusals raise a DbfError.
    bool tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind);
    // Releases [offset, offset + length). "Error in Unlock of file %s".
    void unlock(std::uint64_t offset, std::uint64_t length);

    // Takes the open-mode byte: a read lock for a shared open, a write lock for an
    // exclusive one. False while an incompatible open exists elsewhere.
    bool tryClaimOpenMode(OpenShare share);

  private:
    friend class FileMapping;  // maps the descriptor

    OsFile(std::intptr_t fd, std::string path, bool readWrite);
    // The size the system told, checked by reads at the end where attributes may lag.
    std::uint64_t measuredSize(std::uint64_t told) const;

    // The descriptor (POSIX) or the HANDLE (Windows); -1 when closed on both.
    std::intptr_t fd_ = -1;
    std::string path_;
    bool readWrite_ = false;
    bool stampsFollowWrites_ = true;
    bool mappingsCoherent_ = true;
};

// The stamp of the file that `path` names now (found whatever the letter case); nothing
// when there is none. Compared with an open file's stamp (sameFile) it tells whether the
// name was given to another file since the open one was opened.
std::optional<FileStamp> stampOfPath(const std::string& path);
// As stampOfPath, for a comparison of identities alone (sameFile): the file system is not
// asked what it promises (followsWrites stays true), which saves a round trip on a share.
std::optional<FileStamp> identityOfPath(const std::string& path);

// Renames `from` to `to`, replacing `to` when it exists: on a local disk atomically (at
// every moment `to` names either the old file or the new one); on a share whose client
// does not replace atomically, by moving the old file aside first (asideName), so that a
// failed rename leaves the old file under its name. "Error on Rename of file %s" (from, or
// `to` when the old file could not be moved aside: another workstation holds it open).
void renameFile(const std::string& from, const std::string& to);
// Whether renameFile may replace the file `path` while it is open (this process's opens
// included): true on the local disks of POSIX systems and on NFS (the open keeps the old
// file); false on Windows and on SMB shares, which refuse to rename over an open file.
bool renameReplacesOpenFiles(const std::string& path);
// Whether renameFile could replace `path` now: where renames over open files work, or no
// file is there, true at once; elsewhere the file is moved aside and back, which fails
// while another program holds it open (then false, the file as it was).
bool mayReplaceNow(const std::string& path);
// The name a file replaced on a share is moved to while the new one takes its name:
// "~NAME" in the same folder.
std::string asideName(const std::string& path);
// When no file is named `path` and one was moved aside for it by a replace that never
// finished, gives it its name back; true when it did.
bool putBackAside(const std::string& path);
// Deletes a file; a missing file is not an error. "Error writing to %s" on refusal.
void removeFile(const std::string& path);

// Gives the file `to` the owner, group and permission bits of the file `from`, as far as
// this process may: a file that replaces another in a shared folder (a packed or
// restructured table) must stay open to everyone the old one was open to. Changing the
// owner needs privileges most users lack; each refusal is ignored, so is a missing file.
void copyOwnerAndMode(const std::string& from, const std::string& to) noexcept;

}  // namespace storage::platform
