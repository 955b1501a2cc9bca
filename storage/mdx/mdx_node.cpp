/*
 * Edits a node's fixed-length items in place and converts nodes to and from page images:
 * decodeNode tells a leaf from a branch by the pointer after the last key, and encodeNode writes
 * the node back zero-padded.
 */
#include "storage/mdx/mdx_node.h"

#include <algorithm>
#include <cassert>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/le_bytes.h"

namespace storage::mdx {

std::uint32_t MdxNode::pointer(std::size_t i) const {
    return getU32(items.data() + i * itemLength);
}

void MdxNode::insert(std::size_t i, std::uint32_t pointerValue, const std::uint8_t* keyBytes,
                     std::uint16_t keyLength) {
    // The item starts zero-filled so the bytes after the key become padding; the key must fit in
    // the item length minus 4.
    std::vector<std::uint8_t> item(itemLength, 0);
    putU32(item.data(), pointerValue);
    std::copy_n(keyBytes, keyLength, item.data() + 4);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i * itemLength), item.begin(),
                 item.end());
}

void MdxNode::erase(std::size_t i) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(i * itemLength);
    items.erase(first, first + itemLength);
}

void MdxNode::setKey(std::size_t i, const std::uint8_t* keyBytes, std::uint16_t keyLength) {
    std::copy_n(keyBytes, keyLength, key(i));
}

void MdxNode::setPointer(std::size_t i, std::uint32_t pointerValue) {
    putU32(items.data() + i * itemLength, pointerValue);
}

MdxNode decodeNode(std::span<const std::uint8_t> page, std::uint32_t block,
                   std::uint16_t itemLength, const std::string& file) {
    const std::uint32_t count = getU32(page.data());
    // The pointer after the last key must lie inside the page.
    if (count > (page.size() - 12) / itemLength) {
        raiseCorrupt(file, block);
    }
    MdxNode node;
    node.block = block;
    node.prevBlock = getU32(page.data() + 4);
    node.itemLength = itemLength;
    // This is the offset of the pointer after the last key. For example, count 3 and item length
    // 12 give 8 + 36 = 44.
    const std::size_t tail = 8 + std::size_t{count} * itemLength;
    node.leaf = getU32(page.data() + tail) == 0;
    // A branch holds its rightmost pointer as one more item.
    const std::size_t items = node.leaf ? count : count + 1;
    node.items.assign(items * itemLength, 0);
    const std::size_t available = std::min(node.items.size(), page.size() - 8);
    std::copy_n(page.data() + 8, available, node.items.begin());
    return node;
}

std::vector<std::uint8_t> encodeNode(const MdxNode& node, std::uint32_t pageSize) {
    // Zero-filling leaves a leaf's pointer after its last key at 0, which is what marks the page
    // as a leaf when it is decoded.
    std::vector<std::uint8_t> page(pageSize, 0);
    const std::size_t n = node.size();
    assert(8 + node.items.size() + (node.leaf ? 4 : 0) <= pageSize);
    // On disk a branch counts keys, not pointers, so its rightmost item is left out of the count:
    // 4 items store n = 3.
    putU32(page.data(), static_cast<std::uint32_t>(node.leaf || n == 0 ? n : n - 1));
    putU32(page.data() + 4, node.prevBlock);
    const std::size_t bytes = std::min<std::size_t>(node.items.size(), pageSize - 8);
    std::copy_n(node.items.begin(), bytes, page.begin() + 8);
    return page;
}

}  // namespace storage::mdx
