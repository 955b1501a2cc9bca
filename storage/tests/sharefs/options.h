#pragma once

#include <string>
#include <string_view>

// How sharefs behaves towards the programs that use its two mounts: which of the habits of a
// network client it shows. Given on the command line as `-o name=value,name=value`.
//
//   NAME          VALUES                      DEFAULT    WHAT
//   attr_timeout  seconds (0.5, 1, 30 ...)    1          how long each mount's kernel keeps
//                                                        names and attributes (0: never)
//   data_cache    none | lock | coherent      lock       the kernel's page cache of file data
//   mtime         posix | samba               posix      modification times as reported
//   rename        atomic | refuse_open        atomic     renaming over and from open files
//   locks         forward | local             forward    byte-range locks between the mounts
//   latency_us    microseconds                0          wait before each answer
namespace sharefs {

enum class DataCache {
    None,      // direct I/O: every read and write reaches the backing file
    Lock,      // cached; dropped when a lock is taken and when the attributes show a change
    Coherent,  // cached; a write through one mount drops the other mount's copy at once
};

enum class Mtime {
    Posix,  // the backing file's times
    Samba,  // moves once about 2 s after the first write through a handle, then at its close
};

enum class Rename {
    Atomic,      // rename(2)
    RefuseOpen,  // EBUSY when source or target is open; an existing target is removed first
};

enum class Locks {
    Forward,  // carried out on the backing file: the two mounts see each other's locks
    Local,    // left to each mount's kernel: the mounts never see each other's locks
};

struct Options {
    double attrTimeout = 1.0;
    DataCache dataCache = DataCache::Lock;
    Mtime mtime = Mtime::Posix;
    Rename rename = Rename::Atomic;
    Locks locks = Locks::Forward;
    unsigned long latencyUs = 0;
};

// Applies the comma-separated `name=value` list `text` to `options`. Throws
// std::invalid_argument naming the first unknown name or bad value.
void applyOptions(std::string_view text, Options& options);

// The mount's source name as /proc/self/mountinfo shows it: "sharefs", or "sharefs:nobrl"
// when locks stay with each mount (the word a cifs mount without lock forwarding shows).
std::string sourceName(const Options& options);

}  // namespace sharefs
