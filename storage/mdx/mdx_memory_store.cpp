/*
 * Keeps an in-memory index file as a byte vector: reads stop at its end, and writes past the end
 * grow the vector, zero-filling any gap.
 */
#include <algorithm>
#include <cstring>

#include "storage/mdx/mdx_page_store.h"

namespace storage::mdx {

std::size_t MdxMemoryStore::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    if (offset >= bytes_.size()) {
        return 0;
    }
    // For example, 10 bytes asked for at offset 95 of 100 copies 5.
    const std::size_t n = std::min<std::uint64_t>(length, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

void MdxMemoryStore::writeAt(std::uint64_t offset, const void* buffer, std::size_t length) {
    if (offset + length > bytes_.size()) {
        bytes_.resize(offset + length);
    }
    std::memcpy(bytes_.data() + offset, buffer, length);
}

}  // namespace storage::mdx
