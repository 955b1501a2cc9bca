#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The header page of one tag (one page, zero-filled before every write). Little-endian.
//
// OFFSET  SIZE  MEANING
// 0       4     block of the root node page (u32)
// 4       4     zero
// 8       1     key format: 0x10, + 0x08 descending, + 0x40 unique
// 9       1     key type "C", "N" or "D"
// 10      2     zero
// 12      2     key length in bytes (u16)
// 14      2     maximum keys per node (u16)
// 16      2     zero
// 18      2     key item length in bytes (u16): key length + 4, rounded up to 4
// 20      3     zero
// 23      1     unique flag: 0x40 unique, else 0 (any non-zero value reads as unique)
// 24      220   key expression, NUL-terminated (at most 219 characters)
// 244     1     zero
// 245     1     1 when the tag has a FOR expression
// 246     1     1
// 247     1     zero
// 248     4     block of the first node page allocated for the tag (u32)
// 252     4     block of the last node page allocated for the tag (u32)
// 762     ..    FOR expression, NUL-terminated, to the end of the page
namespace storage::mdx {

inline constexpr std::size_t kMaxExpressionLength = 219;
inline constexpr std::size_t kMaxForExpressionLength = 261;
inline constexpr std::size_t kForExpressionOffset = 762;

struct MdxTagHeader {
    std::uint32_t rootBlock = 0;
    char keyType = 'C';
    std::uint16_t keyLength = 0;
    std::uint16_t maxKeys = 0;
    std::uint16_t itemLength = 0;
    bool descending = false;
    bool unique = false;
    std::string expression;
    bool hasFor = false;
    std::string forExpression;
    std::uint32_t firstPage = 0;
    std::uint32_t lastPage = 0;
};

// Item length and maximum keys per node for a key length and page size.
std::uint16_t itemLengthFor(std::uint16_t keyLength);
std::uint16_t maxKeysFor(std::uint16_t itemLength, std::uint32_t pageSize);

// Decodes and checks a tag header page of `pageSize` bytes. "Index file %s is corrupted"
// (with `block` in the context) when a size cannot be right: a key longer than its item,
// an item that does not fit a page, a maximum of keys that does not fit, an unknown key type.
MdxTagHeader decodeTagHeader(std::span<const std::uint8_t> page, const std::string& file,
                             std::uint32_t block);

std::vector<std::uint8_t> encodeTagHeader(const MdxTagHeader& header, std::uint32_t pageSize);

}  // namespace storage::mdx
