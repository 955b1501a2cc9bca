// Changing a tag: inserting and deleting entries, and writing changed nodes back.
//
// Splits are deferred: InsertKey may leave a leaf with one entry over the maximum, and
// the split happens when the node is written back (children before parents):
//   - c entries, too many: the first c - c/2 go to a newly allocated page, the remaining
//     c/2 to a second newly allocated page (allocated after the first), and the parent's
//     entry for this node is pointed at the second page with a new entry (last key of the
//     first part, the first page) just before it. The node's old page is left as it was,
//     no longer referenced once the parent is written;
//   - a node without parent is the root; its block never changes. Before it splits, a new
//     root is formed: the page for the first half is allocated, then a page for the old
//     root's contents, and the root page becomes a branch over the two (bytes 4-7 of the
//     root page then hold 0xFFFFFFFF).
// Nodes are never merged; a leaf that becomes empty is unlinked from its parent and its
// page stays in the file unreferenced.
//
// Order of the page writes of a split, and what a reader of the file finds when the
// writer stops (killed, or a write fails) after each:
//   1. the first half, at the end of the file: the old tree, and a page nobody refers to;
//   2. the second half, at the end of the file: the same, with two such pages;
//   3. the parent in place (or, when the parent overflows too, its own two new pages and
//      then its parent, and so on up to the one node written in place, the root at the
//      latest): the new tree, every key reachable once;
//   4. the tag header (first and last allocated page): only the chain of bytes 4-7 of
//      the next page allocated depends on it.
// So at every moment the tree under the root holds every key of the old tree or of the
// new one, never a key twice; what an interruption costs is unreferenced pages, dropped
// by the next rebuild.
#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag.h"

namespace storage::mdx {

namespace {

constexpr std::uint32_t kMovedRootLink = 0xFFFFFFFF;

}  // namespace

std::uint32_t MdxTag::allocateNodePage(std::uint32_t& prevBlock) {
    prevBlock = header_.lastPage;
    const std::uint32_t block = index_.allocatePage();
    if (header_.firstPage == 0) {
        header_.firstPage = block;
    }
    header_.lastPage = block;
    headerChanged_ = true;
    return block;
}

// Moves the first `count` entries of `node` to a newly allocated page and writes it.
MdxNode MdxTag::splitOff(MdxNode& node, std::size_t count) {
    MdxNode part;
    part.leaf = node.leaf;
    part.itemLength = node.itemLength;
    part.block = allocateNodePage(part.prevBlock);
    const auto bytes = static_cast<std::ptrdiff_t>(count * node.itemLength);
    part.items.assign(node.items.begin(), node.items.begin() + bytes);
    node.items.erase(node.items.begin(), node.items.begin() + bytes);
    node.position = node.position >= count ? node.position - count : 0;
    index_.writePage(part.block, encodeNode(part, index_.pageSize()));
    return part;
}

void MdxTag::writeBackTop() {
    MdxNode& top = path_.back();
    if (!top.changed) {
        return;
    }
    const std::size_t maxItems = header_.maxKeys;
    bool moved = false;  // the node's remaining entries go to a new page
    while (path_.back().size() > maxItems) {
        MdxNode& node = path_.back();
        const std::size_t c = node.size();
        const std::size_t count = std::min(c - c / 2, maxItems);
        if (path_.size() == 1) {
            // A new root over the first half and the moved contents of the old root.
            MdxNode root;
            root.block = node.block;
            root.prevBlock = kMovedRootLink;
            root.leaf = false;
            root.itemLength = node.itemLength;
            root.changed = true;
            const MdxNode first = splitOff(node, count);
            node.block = allocateNodePage(node.prevBlock);
            moved = true;
            root.insert(0, first.block, first.key(first.size() - 1), header_.keyLength);
            root.insert(1, node.block, node.key(node.size() - 1), header_.keyLength);
            root.position = 1;
            path_.insert(path_.begin(), std::move(root));
            continue;
        }
        const MdxNode first = splitOff(node, count);
        if (!moved) {
            node.block = allocateNodePage(node.prevBlock);
            moved = true;
        }
        MdxNode& parent = path_[path_.size() - 2];
        parent.setPointer(parent.position, node.block);
        parent.insert(parent.position, first.block, first.key(first.size() - 1), header_.keyLength);
        ++parent.position;
        parent.changed = true;
    }
    MdxNode& node = path_.back();
    index_.writePage(node.block, encodeNode(node, index_.pageSize()));
    node.changed = false;
}

bool MdxTag::hasPendingChanges() const {
    return headerChanged_ ||
           std::any_of(path_.begin(), path_.end(), [](const MdxNode& n) { return n.changed; });
}

void MdxTag::release() {
    while (!path_.empty()) {
        popNode();
    }
    positioned_ = false;
    if (headerChanged_) {
        writeHeader();
    }
}

// The entry at the cursor of path_[depth] has become its node's last: the parent's entry
// for that node takes its key, and so on up while that entry is the parent's last.
void MdxTag::propagateLastKey(std::size_t depth) {
    while (depth > 0) {
        const MdxNode& node = path_[depth];
        MdxNode& parent = path_[depth - 1];
        parent.setKey(parent.position, node.key(node.size() - 1), header_.keyLength);
        parent.changed = true;
        if (parent.position + 1 != parent.size()) {
            return;
        }
        --depth;
    }
}

bool MdxTag::insertKey(const KeyEntry& entry) {
    const KeyValue key = normaliseKey(entry.key, header_.keyType);
    if (header_.unique &&
        seek(key, RecordCondition::any(), PrefixResult::Less) == SeekResult::Found) {
        return false;
    }
    const RecordCondition condition =
        header_.unique ? RecordCondition::ofRecord(entry.pointer) : RecordCondition::afterEquals();
    std::size_t at;
    if (seek(key, condition, PrefixResult::Less) == SeekResult::PastEnd) {
        startWalk();
        descendLast();
        at = path_.back().size();
    } else {
        at = path_.back().position;
    }
    std::vector<std::uint8_t> nodeKey(header_.keyLength);
    keyToNode(key, header_.keyType, header_.keyLength, nodeKey.data());
    MdxNode& leafNode = path_.back();
    leafNode.insert(at, entry.pointer, nodeKey.data(), header_.keyLength);
    leafNode.position = at;
    leafNode.changed = true;
    if (at + 1 == leafNode.size()) {
        propagateLastKey(path_.size() - 1);
    }
    beforeFirst_ = afterLast_ = false;
    positioned_ = true;
    return true;
}

void MdxTag::deleteCurrent() {
    if (!positioned_) {
        return;
    }
    MdxNode& leafNode = path_.back();
    const std::size_t at = leafNode.position;
    leafNode.erase(at);
    leafNode.changed = true;
    positioned_ = false;
    bool removedLast = at == leafNode.size();
    while (removedLast && path_.size() > 1) {
        MdxNode& node = path_.back();
        MdxNode& parent = path_[path_.size() - 2];
        if (!node.empty()) {
            propagateLastKey(path_.size() - 1);
            return;
        }
        // An empty node leaves the tree; its page stays unreferenced.
        parent.erase(parent.position);
        parent.changed = true;
        path_.pop_back();
        removedLast = parent.position == parent.size();
        if (removedLast && !parent.empty()) {
            parent.position = parent.size() - 1;
        }
    }
}

}  // namespace storage::mdx
