/*
 * Allocates 2 MiB-aligned memory in whole 2 MiB pages, advised to use huge pages, and frees it
 * with free.
 */
#include "storage/platform/large_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace storage::platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* allocateLargePages(std::size_t bytes) {
    // 3 MiB becomes 4 MiB, because aligned_alloc wants a size that is a multiple of its alignment.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    ::madvise(memory, rounded, MADV_HUGEPAGE);  // advice only: small pages when refused
#endif
    return memory;
}

void freeLargePages(void* memory, std::size_t) noexcept {
    std::free(memory);
}

}  // namespace storage::platform
