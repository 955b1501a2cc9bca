/*
 * Turns keys that arrive in order into a finished tag tree. add puts each key in node form into
 * one reused buffer and passes it to level 0. A full level is flushed by writeLevel, and its page,
 * with its last key, is added one level up, which may split that level in turn. finish ends the
 * build: it flushes each level from the bottom and makes the topmost page the root.
 */
#include "storage/mdx/mdx_tree_builder.h"

#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag.h"

namespace storage::mdx {

MdxTreeBuilder::MdxTreeBuilder(MdxTag& tag) : tag_(tag), nodeKey_(tag.header_.keyLength) {}

void MdxTreeBuilder::add(const KeyValue& key, std::uint32_t record) {
    keyToNode(key, tag_.header_.keyType, tag_.header_.keyLength, nodeKey_.data());
    addToLevel(0, record, nodeKey_.data());
    ++keysAdded_;
}

void MdxTreeBuilder::addToLevel(std::size_t level, std::uint32_t pointer, const std::uint8_t* key) {
    if (level == levels_.size()) {
        if (level == kMaxLevels) {
            raiseCorrupt(tag_.index_.fileName());
        }
        MdxNode node;
        node.leaf = level == 0;
        node.itemLength = tag_.header_.itemLength;
        levels_.push_back(std::move(node));
    }
    // The full buffer is flushed before the new item goes in, so with maxKeys 35 the 36th key
    // writes 35 items and then starts an empty buffer. The last key is copied first because
    // writeLevel clears the items that key() points into.
    if (levels_[level].size() >= tag_.header_.maxKeys) {
        const std::vector<std::uint8_t> last(
            levels_[level].key(levels_[level].size() - 1),
            levels_[level].key(levels_[level].size() - 1) + tag_.header_.keyLength);
        const std::uint32_t page = writeLevel(level);
        addToLevel(level + 1, page, last.data());
    }
    MdxNode& node = levels_[level];
    node.insert(node.size(), pointer, key, tag_.header_.keyLength);
}

// Writes a level's buffer to a new page and empties it; returns the page.
std::uint32_t MdxTreeBuilder::writeLevel(std::size_t level) {
    MdxNode& node = levels_[level];
    node.block = tag_.allocateNodePage(node.prevBlock);
    tag_.index_.writePage(node.block, encodeNode(node, tag_.index_.pageSize()));
    node.items.clear();
    return node.block;
}

void MdxTreeBuilder::finish() {
    if (levels_.empty()) {
        MdxNode empty;
        empty.itemLength = tag_.header_.itemLength;
        levels_.push_back(std::move(empty));
    }
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        MdxNode& node = levels_[level];
        const std::vector<std::uint8_t> last =
            node.empty()
                ? std::vector<std::uint8_t>{}
                : std::vector<std::uint8_t>(node.key(node.size() - 1),
                                            node.key(node.size() - 1) + tag_.header_.keyLength);
        const std::uint32_t page = writeLevel(level);
        // Only the topmost level's page becomes the root; every lower page sends its last key
        // upward.
        if (level + 1 == levels_.size()) {
            tag_.header_.rootBlock = page;
        } else {
            addToLevel(level + 1, page, last.data());
        }
    }
    levels_.clear();
    tag_.headerChanged_ = true;
    tag_.writeHeader();
}

}  // namespace storage::mdx
