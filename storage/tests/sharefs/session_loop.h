#pragma once

#include <fuse_lowlevel.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that answer the requests of one session. A thread waits for a request or
// for stop(); when the last idle thread takes a request, another one starts (up to a
// limit), so that a request that waits (a lock, the latency of a slow network, a notice
// to the other mount's kernel) never keeps the others waiting.
namespace sharefs {

class SessionLoop {
  public:
    // `ended` is called (from a thread of the loop) when the session ends by itself: its
    // mount was unmounted or the connection aborted. `active` counts the requests taken
    // from the device and not yet answered: a request is always either waiting on the
    // device or counted.
    SessionLoop(fuse_session* session, std::atomic<int>& active, std::function<void()> ended);
    ~SessionLoop();
    SessionLoop(const SessionLoop&) = delete;
    SessionLoop& operator=(const SessionLoop&) = delete;

    void start();
    // Ends the session and joins its threads; requests not yet taken stay unanswered.
    void stop();
    bool ended() const { return ended_; }

  private:
    void work();
    void spawn();  // with mutex_ held

    static constexpr std::size_t kMaxThreads = 64;

    fuse_session* session_;
    std::atomic<int>& active_;
    std::function<void()> onEnded_;
    int wake_ = -1;  // eventfd, readable once stop() was called
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace sharefs
