#include "storage/platform/mapped_copy.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace storage::platform {

namespace {

// The guarded copy running on this thread, if any: where to resume and which addresses
// it may lose.
struct GuardedCopy {
    sigjmp_buf* resume = nullptr;
    const char* low = nullptr;
    const char* high = nullptr;
};
thread_local GuardedCopy tCopy;

struct sigaction gPrevious {};

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto* at = static_cast<const char*>(info->si_addr);
    // si_code > 0: raised by a memory access, not sent by a program
    if (tCopy.resume != nullptr && info->si_code > 0 && at >= tCopy.low && at < tCopy.high) {
        siglongjmp(*tCopy.resume, 1);
    }
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    // The default action: put it back and let it act. A faulting access repeats by itself
    // when the handler returns; a signal sent by a program is sent again.
    ::sigaction(SIGBUS, &gPrevious, nullptr);
    if (info->si_code <= 0) {
        ::raise(SIGBUS);
    }
}

bool installHandler() {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    // SA_NODEFER: SIGBUS stays unblocked after the jump out of the handler
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gPrevious) == 0;
}

}  // namespace

bool copyMapped(void* to, const void* from, std::size_t length, const void* regionStart,
                std::size_t regionLength) noexcept {
    static const bool installed = installHandler();
    if (!installed) {
        return false;
    }
    sigjmp_buf resume;
    if (sigsetjmp(resume, 0) != 0) {  // 0: no signal mask saved, so no system call
        tCopy.resume = nullptr;
        return false;
    }
    tCopy.low = static_cast<const char*>(regionStart);
    tCopy.high = tCopy.low + regionLength;
    tCopy.resume = &resume;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the handler sees the guard set
    std::memcpy(to, from, length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tCopy.resume = nullptr;
    return true;
}

}  // namespace storage::platform
