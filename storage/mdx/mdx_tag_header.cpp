/*
 * Converts a tag header page to and from MdxTagHeader, and derives the item length and per-node
 * key limit for a key length. Decoding reads fixed little-endian offsets and raises corruption
 * when the sizes cannot fit a page. Encoding writes the same offsets into a zero-filled page.
 */
#include "storage/mdx/mdx_tag_header.h"

#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/platform/le_bytes.h"

namespace storage::mdx {

namespace {

std::string cText(const std::uint8_t* begin, const std::uint8_t* end) {
    // Stops at the first NUL, or takes the whole range when there is none.
    return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

}  // namespace

std::uint16_t itemLengthFor(std::uint16_t keyLength) {
    // Example: key length 10 gives (10 + 7) / 4 * 4 = 16.
    return static_cast<std::uint16_t>((keyLength + 4 + 3) / 4 * 4);
}

std::uint16_t maxKeysFor(std::uint16_t itemLength, std::uint32_t pageSize) {
    // Example: item length 16, page size 512 gives 504 / 16 - 1 = 30, one item below what fits.
    return static_cast<std::uint16_t>((pageSize - 8) / itemLength - 1);
}

MdxTagHeader decodeTagHeader(std::span<const std::uint8_t> page, const std::string& file,
                             std::uint32_t block) {
    const std::uint8_t* p = page.data();
    MdxTagHeader h;
    h.rootBlock = getU32(p);
    h.keyType = static_cast<char>(p[9]);
    h.keyLength = getU16(p + 12);
    h.maxKeys = getU16(p + 14);
    h.itemLength = getU16(p + 18);
    h.descending = (p[8] & 0x08) != 0;
    // Uniqueness comes from byte 23, not from the 0x40 bit of the format byte.
    h.unique = p[23] != 0;
    h.expression = cText(p + 24, p + 24 + 220);
    h.hasFor = p[245] == 1;
    if (h.hasFor) {
        h.forExpression = cText(p + kForExpressionOffset, p + page.size());
    }
    h.firstPage = getU32(p + 248);
    h.lastPage = getU32(p + 252);

    const bool typeOk = (h.keyType == 'C' && h.keyLength >= 1 && h.keyLength <= 239) ||
                        (h.keyType == 'N' && h.keyLength == 12) ||
                        (h.keyType == 'D' && h.keyLength == 8);
    // A node: count and link (8 bytes), the items, the pointer after the last leaf key.
    const bool itemOk = h.keyLength + 4u <= h.itemLength && 8u + h.itemLength + 4u <= page.size();
    // Example: 30 keys of 16 bytes need 8 + 480 + 4 = 492 bytes, within a 512-byte page.
    const bool maxOk =
        h.maxKeys >= 2 && 8u + std::uint32_t{h.maxKeys} * h.itemLength + 4u <= page.size();
    if (!typeOk || !itemOk || !maxOk) {
        raiseCorrupt(file, block);
    }
    return h;
}

std::vector<std::uint8_t> encodeTagHeader(const MdxTagHeader& h, std::uint32_t pageSize) {
    std::vector<std::uint8_t> page(pageSize, 0);
    std::uint8_t* p = page.data();
    putU32(p, h.rootBlock);
    p[8] = static_cast<std::uint8_t>(0x10 | (h.descending ? 0x08 : 0) | (h.unique ? 0x40 : 0));
    p[9] = static_cast<std::uint8_t>(h.keyType);
    putU16(p + 12, h.keyLength);
    putU16(p + 14, h.maxKeys);
    putU16(p + 18, h.itemLength);
    p[23] = h.unique ? 0x40 : 0;
    // Capping at 219 keeps byte 243 zero, so the expression stays NUL-terminated.
    std::copy_n(h.expression.begin(), std::min(h.expression.size(), kMaxExpressionLength), p + 24);
    p[245] = h.hasFor ? 1 : 0;
    p[246] = 1;
    putU32(p + 248, h.firstPage);
    putU32(p + 252, h.lastPage);
    if (h.hasFor) {
        // One byte short of the page end, so the last byte stays zero as the terminator.
        const std::size_t room = pageSize - kForExpressionOffset - 1;
        std::copy_n(h.forExpression.begin(), std::min(h.forExpression.size(), room),
                    p + kForExpressionOffset);
    }
    return page;
}

}  // namespace storage::mdx
