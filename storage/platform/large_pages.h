#pragma once

#include <cstddef>
#include <memory>

// Memory for large buffers that are filled right after they are made (a table read whole,
// the lists built from it). Where the system offers it such memory comes in large pages
// (2 MiB on x86-64 Linux), so filling it costs a page fault per 2 MiB instead of one per
// 4 KiB, which on a virtual machine is most of the cost of filling it.
namespace storage::platform {

// Allocations of at least this many bytes go to large pages.
inline constexpr std::size_t kLargePagesFrom = std::size_t{1} << 20;

// `bytes` of memory (std::bad_alloc when there is none), and its release.
void* allocateLargePages(std::size_t bytes);
void freeLargePages(void* memory, std::size_t bytes) noexcept;

// A standard allocator that takes allocations of kLargePagesFrom bytes or more from
// allocateLargePages and smaller ones from std::allocator.
template <class T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kLargePagesFrom) {
            return std::allocator<T>{}.allocate(n);
        }
        return static_cast<T*>(allocateLargePages(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargePagesFrom) {
            std::allocator<T>{}.deallocate(memory, n);
        } else {
            freeLargePages(memory, n * sizeof(T));
        }
    }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace storage::platform
