/*
 * Keeps the process's lock-wait policy and runs the retry loop that waits for a lock held
 * elsewhere. The policy lives in a function-local static; setDbfLockWaitPolicy replaces it under a
 * mutex, while dbfLockWaitPolicy and waitForDbfLock use it without taking that mutex.
 * waitForDbfLock tries once, then sleeps for random pauses with a doubling bound and tries again,
 * until it succeeds, patience runs out or the hook gives up. The time waited goes into a
 * thread_local value that dbfLockHeldDetail turns into error text.
 */
#include "storage/dbf/dbf_lock_wait.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <thread>

namespace storage {

namespace {

constexpr auto kFirstPause = std::chrono::microseconds(100);
constexpr auto kLongestPause = std::chrono::microseconds(8000);
constexpr auto kHookEvery = std::chrono::milliseconds(50);

std::mutex& policyMutex() {
    static std::mutex mutex;
    return mutex;
}

DbfLockWaitPolicy& policy() {
    static DbfLockWaitPolicy instance;
    return instance;
}

thread_local std::chrono::milliseconds lastWait{0};

// Draws uniformly from half the bound to the bound: a bound of 100 µs gives 50 to 100 µs. Each
// thread has its own generator, seeded from random_device.
std::chrono::microseconds randomPause(std::chrono::microseconds bound) {
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> draw(bound.count() / 2, bound.count());
    return std::chrono::microseconds(draw(generator));
}

}  // namespace

void setDbfLockWaitPolicy(DbfLockWaitPolicy next) {
    const std::lock_guard<std::mutex> guard(policyMutex());
    policy() = std::move(next);
}

const DbfLockWaitPolicy& dbfLockWaitPolicy() {
    return policy();
}

bool waitForDbfLock(const std::string& file, const std::function<bool()>& tryOnce) {
    return waitForDbfLock(file, tryOnce, policy().patience);
}

bool waitForDbfLock(const std::string& file, const std::function<bool()>& tryOnce,
                    std::chrono::milliseconds patience) {
    // Reset first so that a lock taken at once leaves a waited time of 0.
    lastWait = std::chrono::milliseconds(0);
    if (tryOnce()) {
        return true;
    }
    const DbfLockWaitPolicy& rules = policy();
    const auto start = std::chrono::steady_clock::now();
    auto nextHook = start + rules.hookAfter;
    std::chrono::microseconds bound = kFirstPause;
    for (;;) {
        std::this_thread::sleep_for(randomPause(bound));
        // Bounds run 100, 200, 400, 800, 1600, 3200 and 6400 µs, then stay at 8000.
        bound = std::min<std::chrono::microseconds>(bound * 2, kLongestPause);
        if (tryOnce()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
        lastWait = waited;
        // Patience is checked before the hook, so a wait that has run out ends without a last hook
        // call.
        if (waited >= patience) {
            return false;
        }
        // The hook is first called once hookAfter has passed since the start, then at least 50 ms
        // after each earlier call.
        if (rules.hook && now >= nextHook) {
            nextHook = now + kHookEvery;
            if (!rules.hook(file, waited)) {
                return false;
            }
        }
    }
}

std::string dbfLockHeldDetail() {
    // Rounds to tenths of a second: 1234 ms gives (1234 + 50) / 100 = 12, shown as "1.2 s".
    const auto tenths = (lastWait.count() + 50) / 100;
    return "held by another workstation or program; waited " + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10) + " s";
}

}  // namespace storage
