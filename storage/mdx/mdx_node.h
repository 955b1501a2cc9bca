#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One B-tree node page of a tag. Little-endian.
//
// OFFSET  SIZE                    MEANING
// 0       4                       n, the number of keys in the node
// 4       4                       block of the page allocated for the same tag just before
//                                 this one (0 for the first; 0xFFFFFFFF on a root that a
//                                 split turned into a branch); kept whenever rewritten
// 8       item length x (n + 1)   entries: a 4-byte pointer (u32), the key, zero padding
//
// Leaf: n entries whose pointers are record numbers; the pointer of entry n is 0.
// Branch: n keys and n + 1 pointers to child blocks; the key of entry i is the greatest
// key below child i; entry n carries the rightmost pointer. A node is a branch exactly
// when the pointer of entry n is not 0.
//
// In memory a node holds its items as they lie in the page. A leaf holds one item per
// key; a branch one item per pointer, the rightmost included (its key bytes are kept as
// the greatest key below it but never read from a file), so in both cases the node is
// full at the tag's maximum keys per node.
namespace storage::mdx {

struct MdxNode {
    std::uint32_t block = 0;
    std::uint32_t prevBlock = 0;  // bytes 4-7
    bool leaf = true;
    std::uint16_t itemLength = 0;
    std::vector<std::uint8_t> items;
    std::size_t position = 0;  // the entry on the cursor's path
    bool changed = false;

    std::size_t size() const { return itemLength == 0 ? 0 : items.size() / itemLength; }
    bool empty() const { return items.empty(); }
    std::uint32_t pointer(std::size_t i) const;
    const std::uint8_t* key(std::size_t i) const { return items.data() + i * itemLength + 4; }
    std::uint8_t* key(std::size_t i) { return items.data() + i * itemLength + 4; }

    // Inserts an item before entry i; `key` holds key-length bytes, zero padding follows.
    void insert(std::size_t i, std::uint32_t pointer, const std::uint8_t* key,
                std::uint16_t keyLength);
    void erase(std::size_t i);
    void setKey(std::size_t i, const std::uint8_t* key, std::uint16_t keyLength);
    void setPointer(std::size_t i, std::uint32_t pointer);
};

// Decodes a node page. "Index file %s is corrupted" when its count cannot fit the page.
MdxNode decodeNode(std::span<const std::uint8_t> page, std::uint32_t block,
                   std::uint16_t itemLength, const std::string& file);

// The page image of a node that fits (see MdxNode), zero-filled to `pageSize`.
std::vector<std::uint8_t> encodeNode(const MdxNode& node, std::uint32_t pageSize);

}  // namespace storage::mdx
