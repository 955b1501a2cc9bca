#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/tests/support/temp_folder.h"

// A shared folder as two workstations see it, for tests of several processes on one share:
// sharefs (storage/tests/sharefs) serves a fresh backing folder at two mount points, "a"
// and "b", with the habits of a network client chosen by its options:
//
//   attr_timeout=SECONDS            how long each mount caches names and attributes (0: never)
//   data_cache=none|lock|coherent   no data cache / dropped when a lock is taken or the
//                                   attributes change (NFS) / dropped at once when the other
//                                   mount writes (SMB with strict caching)
//   mtime=posix|samba               modification times of the backing file / moved once 2 s
//                                   after a handle's first write, then at its close
//   rename=atomic|refuse_open       rename(2) / EBUSY while source or target is open, an
//                                   existing target deleted first
//   locks=forward|local             byte-range locks reach the other mount / stay in each
//                                   mount (the source name then says "nobrl", as cifs does)
//   latency_us=N                    each request waits N microseconds before its answer
//
// Defaults: attr_timeout=1,data_cache=lock,mtime=posix,rename=atomic,locks=forward.
//
//        TempFolder "share-..."
//          |-- backing      the server's folder
//          |-- a            mount point, workstation A
//          `-- b            mount point, workstation B
//
// Linux only (FUSE); elsewhere unavailableWhy() says so and the constructor throws.
namespace storagetest {

// A standard set-up of the share that tests run in.
struct ShareConfiguration {
    std::string name;     // short, a valid GoogleTest parameter name
    std::string options;  // sharefs -o syntax
};

// The set-ups the engine's tests of shared folders run in:
//   attr0           no caches at all, locks forwarded (a share at its most direct)
//   attr1           1 s attribute cache, data cached until a lock or a change (NFS-like)
//   attr30          the same with 30 s (NFS with a long attribute cache)
//   attr1_coherent  1 s attribute cache, a write drops the other mount's data at once (SMB)
//   samba           as attr1_coherent, with late write times and renames refused over open
//                   files (Samba server, SMB client)
//   nolocks         locks stay with each mount (cifs "nobrl"): sharing must be refused
const std::vector<ShareConfiguration>& shareConfigurations();
// The options of the configuration `name`; throws std::invalid_argument for another name.
std::string shareOptions(std::string_view name);
// Prints the name: GoogleTest shows it beside a test made with ValuesIn(shareConfigurations()).
void PrintTo(const ShareConfiguration& configuration, std::ostream* out);

class ShareMount {
  public:
    enum class Side { Backing, A, B };

    // Empty when sharefs can be used here, else why not (Windows, sharefs not built, no
    // /dev/fuse, mounting refused), for GTEST_SKIP. The first call mounts a share once to
    // find out.
    static std::string unavailableWhy();

    // Starts sharefs on a fresh, empty backing folder and waits (10 s at most) until both
    // mount points are mounted. Throws std::runtime_error, with the reason, when sharefs
    // cannot run, ends early (bad options, say) or does not mount in time. sharefs is
    // asked to end when the thread that made the object ends (tests make it on the main
    // thread), so that it never outlives a test program that died.
    explicit ShareMount(const std::string& options = "");
    ~ShareMount();  // stop(), then the folders go
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;

    // The folders, without a separator at the end, as TempFolder::path().
    const std::string& backing() const { return backing_; }
    const std::string& a() const { return a_; }
    const std::string& b() const { return b_; }
    const std::string& path(Side side) const;
    // The path of `name` in the folder of `side`.
    std::string file(Side side, const std::string& name) const;
    // The mount's source name as /proc/self/mountinfo lists it ("sharefs", or
    // "sharefs:nobrl" with locks=local); empty when not mounted.
    std::string source(Side side) const;

    // The files of the backing folder that sharefs holds open for the programs using the
    // mounts (names as in the backing folder, each once; a removed file's name ends in
    // " (deleted)"). A program's files stay open on the server until its kernel has released
    // them, which for a killed program comes a moment after its death. Empty when sharefs
    // is not running.
    std::set<std::string> openOnServer() const;

    // Unmounts both mount points (fusermount3 -u; -z when something still uses one), ends
    // sharefs and waits for it. Returns its exit status: 0 when it ended cleanly, 128 + N
    // when a signal N ended it. Later calls return the same.
    int stop();

  private:
    static std::string unavailableReason();
    TempFolder root_;
    std::string backing_;
    std::string a_;
    std::string b_;
    int pid_ = -1;
    bool stopped_ = false;
    int status_ = 0;
};

}  // namespace storagetest
