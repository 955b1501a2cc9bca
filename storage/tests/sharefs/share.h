#pragma once

#include <fuse_lowlevel.h>

#include <atomic>
#include <memory>
#include <string>

#include "storage/tests/sharefs/options.h"

// One backing folder served at two mount points, as one file server is reached by two
// workstations. Each mount has node numbers and a kernel cache of its own; what a server
// keeps for all its clients (open files, byte-range locks, delayed write times) is kept
// once, for both.
//
//      mount A (kernel cache A)        mount B (kernel cache B)
//               \                        /
//         session A                 session B
//                \                      /
//                 [ share: open files, write times ]
//                            |
//                  backing folder (locks, data)
//
// Every request is carried out on the backing folder; how the answers are cached, which
// times are reported and which renames are refused depends on the Options.
namespace sharefs {

struct ShareState;

class Share {
  public:
    // Opens the backing folder; throws std::system_error when it cannot.
    Share(const Options& options, const std::string& backing);
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // What a session of mount `index` (0 or 1) is created with: the operations it answers
    // (without the lock operations when locks stay local) and the data they receive.
    const fuse_lowlevel_ops& operations() const;
    void* sessionData(int index);
    // Gives mount `index` the session that serves it, for the notices sent to its kernel.
    void attach(int index, fuse_session* session);
    // The count of requests of mount `index` taken from its device and not yet answered,
    // kept by the session's loop.
    std::atomic<int>& activity(int index);

  private:
    std::unique_ptr<ShareState> state_;
};

}  // namespace sharefs
