/*
 * Runs one session's requests on a growing set of worker threads. start makes the device
 * non-blocking and spawns the first worker. Each worker polls the device and wake_, takes a
 * request, and spawns another worker when it was the last idle one. stop sets stopping_, exits the
 * session, writes to wake_ and joins every worker; idle_, threads_ and stopping_ are kept under
 * mutex_.
 */
#include "storage/tests/sharefs/session_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace sharefs {

SessionLoop::SessionLoop(fuse_session* session, std::atomic<int>& active,
                         std::function<void()> ended)
    : session_(session), active_(active), onEnded_(std::move(ended)) {
    // Nothing reads wake_, so once stop() writes to it, it stays readable and every worker's poll
    // returns.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

SessionLoop::~SessionLoop() {
    stop();
    ::close(wake_);
}

void SessionLoop::start() {
    // Threads wait in poll(), so that stop() reaches them; a request another thread took
    // first leaves the rest with EAGAIN.
    const int fd = fuse_session_fd(session_);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::lock_guard lock(mutex_);
    spawn();
}

void SessionLoop::spawn() {
    ++idle_;
    threads_.emplace_back([this] { work(); });
}

void SessionLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    fuse_session_exit(session_);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    // No thread starts once stopping_ is set, so the list no longer changes.
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void SessionLoop::work() {
    fuse_buf buffer{};
    const int fd = fuse_session_fd(session_);
    bool endedHere = false;
    for (;;) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((waits[1].revents & POLLIN) != 0 || fuse_session_exited(session_) != 0) {
            break;
        }
        // counted before it leaves the device
        ++active_;
        const int received = fuse_session_receive_buf(session_, &buffer);
        if (received == -EINTR || received == -EAGAIN) {
            --active_;
            continue;
        }
        if (received <= 0) {
            // stopped, unmounted (ENODEV) or the device failed
            --active_;
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                // exchange lets onEnded_ run once even when several workers see the end; after
                // stop() nothing is reported.
                endedHere = !ended_.exchange(true);
                fuse_session_exit(session_);
            }
            break;
        }
        {
            std::lock_guard lock(mutex_);
            // With one worker, idle_ goes from 1 to 0 when it takes a request, so a second worker
            // starts and idle_ is back at 1. One worker keeps waiting this way until kMaxThreads
            // are running.
            if (--idle_ == 0 && !stopping_ && threads_.size() < kMaxThreads) {
                spawn();
            }
        }
        fuse_session_process_buf(session_, &buffer);
        --active_;
        std::lock_guard lock(mutex_);
        ++idle_;
    }
    // The receive buffer is kept across requests and freed once as the worker leaves; the end is
    // reported after this, outside mutex_.
    std::free(buffer.mem);
    if (endedHere) {
        onEnded_();
    }
}

}  // namespace sharefs
