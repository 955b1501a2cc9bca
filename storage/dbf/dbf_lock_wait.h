#pragma once

#include <chrono>
#include <functional>
#include <string>

// How a writer waits for a lock that another program holds (the header lock of an append,
// the index lock of a key change, the whole-file lock of a pack).
//
// Another workstation holds such a lock for one record write, a few milliseconds on a
// local disk and tens on a busy share; a writer that appends without pause releases it for
// a moment between its writes. A waiter asks again and again, the pauses growing from a
// tenth of a millisecond to a few milliseconds, each drawn at random within its bound, so
// that two waiters never fall into step with a writer's rhythm and each gets its turn.
// It waits for as long as the process's patience says (a setting of the programs; a
// minute unless set), calling the waiting hook from half a second on, so that a window can
// show that it waits and let the user give up.
namespace storage {

// Called while a writer waits: the file it waits for and how long it has waited. Returns
// false to give up now (the user cancelled).
using DbfLockWaitHook =
    std::function<bool(const std::string& file, std::chrono::milliseconds waited)>;

struct DbfLockWaitPolicy {
    std::chrono::milliseconds patience{60000};
    // From when on the hook is called (about every 50 ms).
    std::chrono::milliseconds hookAfter{500};
    DbfLockWaitHook hook;
};

// The process's policy: set once at the start of a program (and by tests).
void setDbfLockWaitPolicy(DbfLockWaitPolicy policy);
const DbfLockWaitPolicy& dbfLockWaitPolicy();

// Tries `tryOnce` until it returns true, for at most `patience` (the process's when not
// given) or until the hook gives up. True when `tryOnce` succeeded. A `tryOnce` that
// throws ends the wait with its error.
bool waitForDbfLock(const std::string& file, const std::function<bool()>& tryOnce,
                    std::chrono::milliseconds patience);
bool waitForDbfLock(const std::string& file, const std::function<bool()>& tryOnce);

// The detail of the error raised after this thread's last wait that did not end in the
// lock: that another workstation (or program) holds it, and how long it was waited for
// (the patience, or less when the hook gave up).
std::string dbfLockHeldDetail();

}  // namespace storage
