#include "storage/platform/large_pages.h"

#include <new>

namespace storage::platform {

// Large pages need a privilege that office workstations do not grant: ordinary memory.
void* allocateLargePages(std::size_t bytes) {
    return ::operator new(bytes);
}

void freeLargePages(void* memory, std::size_t) noexcept {
    ::operator delete(memory);
}

}  // namespace storage::platform
