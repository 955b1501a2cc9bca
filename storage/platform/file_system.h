#pragma once

#include <cstdint>
#include <string>

// What the file system that holds a shared folder promises to the programs that share it.
//
// A folder of a disk of this machine and a folder of a file server differ in what another
// workstation's write leaves behind here:
//
//   PROMISE                        LOCAL DISK (ext4, xfs, tmpfs ...)   SHARE (cifs, nfs, fuse ...)
//   stamps move with every write   yes: size, mtime at once            no: attributes cached for
//                                                                       seconds, write times late
//   a mapping sees others' writes  yes: one page cache                 no
//   rename over an open file       replaces it atomically              refused (SMB), or not atomic
//   byte-range locks               reach every process                 only when the mount forwards
//                                                                       them (not with nobrl,
//                                                                       nolock,
//                                                                       local_lock=all|posix)
//
// Caches that skip a read because a file's stamp did not move are kept on local disks only;
// on a share every look reads the file. Sizes on a share are measured by reading at the end
// (OsFile::size), never taken from the attributes alone.
namespace storage::platform {

struct FileSystemTraits {
    // As the system names it: "ext4", "cifs", "nfs4", "fuse.sharefs", "NTFS" ...
    std::string type;
    // Where it is mounted (POSIX, as the system spells it: UTF-8) or its root (Windows);
    // empty when unknown.
    std::string mountPoint;
    // A disk of this machine: another process's write moves the file's stamp at once (no
    // attribute cache, no late write time), and a shared mapping sees it.
    bool localDisk = false;
    // rename(2) over a file that is open elsewhere replaces it atomically.
    bool replacesOpenFiles = false;
    // Byte-range locks reach every other client of the folder.
    bool locksShared = true;
    // The mount option that keeps locks on this machine ("nobrl", "nolock",
    // "local_lock=all" ...) when locksShared is false.
    std::string lockOption;
};

// The file system holding `path`: a file, a folder, or a name not there yet (then its
// folder), from the mount table as it is now; an unknown file system counts as a share
// whose locks reach the server.
FileSystemTraits fileSystemOf(const std::string& path);

// The option of a mount that keeps byte-range locks on this machine, from one line of the
// mount table (its type, its source and its options, comma-separated); empty when locks
// reach the server. cifs/smb3 "nobrl"; nfs "nolock", "local_lock=all", "local_lock=posix";
// the user-space SMB client (fuse.smbnetfs) always; any other mount whose options or
// source name say "nobrl".
std::string lockKeepingOption(const std::string& type, const std::string& source,
                              const std::string& options);

// What the file system of an open file (its descriptor or handle) promises: whether its
// stamps follow every write, and whether a mapping of it sees other processes' writes.
// One system call.
struct OpenFilePromises {
    bool stampsFollowWrites = false;
    bool mappingsCoherent = false;
};
OpenFilePromises promisesOf(std::intptr_t descriptor);
// The same for a path as the system spells it (UTF-8 on POSIX): whether stamps of files
// there follow every write.
bool stampsFollowWritesAt(const std::string& systemPath);

// Writing to a folder whose locks do not reach the server is refused (a shared table would
// be written by two workstations at once). A tool run by someone who knows that nobody
// else uses the folder may allow it for the process.
void allowWritesWithoutSharedLocks(bool allow);
bool writesWithoutSharedLocksAllowed();

// Raises a DbfError (kind Access) naming the file, its folder's mount and the option,
// when `path` lies where locks do not reach the server and writing is not allowed there.
void requireSharedLocks(const std::string& path);

}  // namespace storage::platform
