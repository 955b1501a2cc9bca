#include "storage/mdx/mdx_tag.h"

#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"

namespace storage::mdx {

namespace {

// Deeper than any tree a build writes (31 levels); a deeper path is a loop or a forgery.
constexpr std::size_t kMaxDepth = 32;

}  // namespace

MdxTag::MdxTag(MdxIndex& index, std::string name, std::uint32_t headerBlock)
    : index_(index), name_(std::move(name)), headerBlock_(headerBlock) {}

void MdxTag::readHeader() {
    const std::vector<std::uint8_t>& page = index_.readPage(headerBlock_);
    header_ = decodeTagHeader(page, index_.fileName(), headerBlock_);
    headerChanged_ = false;
}

bool MdxTag::reload(std::uint32_t headerBlock) {
    if (hasPendingChanges()) {
        release();  // this process's own changes reach the file first
    }
    const MdxTagHeader before = header_;
    const bool moved = headerBlock != headerBlock_;
    headerBlock_ = headerBlock;
    readHeader();
    const MdxTagHeader& h = header_;
    if (h.expression != before.expression) {
        expression_.reset();
    }
    const bool sameKeys = h.keyType == before.keyType && h.keyLength == before.keyLength &&
                          h.itemLength == before.itemLength && h.descending == before.descending;
    markStale(sameKeys);
    return moved || !sameKeys || h.rootBlock != before.rootBlock || h.unique != before.unique ||
           h.expression != before.expression || h.hasFor != before.hasFor;
}

MdxTag::Place MdxTag::place() const {
    return {stale_ ? anchor_ : current(), beforeFirst_, afterLast_, header_.keyType,
            header_.keyLength};
}

void MdxTag::resumeAt(const Place& place) {
    if (place.keyType != header_.keyType || place.keyLength != header_.keyLength) {
        return;
    }
    path_.clear();
    positioned_ = false;
    anchor_ = place.entry;
    beforeFirst_ = place.beforeFirst;
    afterLast_ = place.afterLast;
    stale_ = true;
}

void MdxTag::markStale(bool keepEntry) {
    if (!stale_) {
        anchor_ = current();
    }
    if (!keepEntry) {
        anchor_.reset();
        beforeFirst_ = afterLast_ = false;  // the next step starts from the first or last key
    }
    path_.clear();
    positioned_ = false;
    stale_ = true;
}

// Puts the cursor back on the entry it was on before reload(). Returns true when that
// entry is there; otherwise the cursor is on the entry that follows it (or after the last).
bool MdxTag::reposition() {
    stale_ = false;
    if (!anchor_) {
        return true;  // nowhere, before the first or after the last: nothing to find again
    }
    const KeyEntry at = *anchor_;
    try {
        return seek(at.key, RecordCondition::recordOrAfter(at.pointer), PrefixResult::Less) ==
               SeekResult::Found;
    } catch (const DbfError&) {
        leaveAt(at);
        throw;
    }
}

// A step that failed half-way (a page found damaged) leaves the cursor where it started,
// to be found again in the tree when the next step is tried.
void MdxTag::leaveAt(const KeyEntry& entry) {
    path_.clear();
    positioned_ = beforeFirst_ = afterLast_ = false;
    stale_ = true;
    anchor_ = entry;
}

void MdxTag::writeHeader() {
    index_.writePage(headerBlock_, encodeTagHeader(header_, index_.pageSize()));
    headerChanged_ = false;
}

const KeyExpression& MdxTag::keyExpression() {
    if (!expression_) {
        expression_ = KeyExpression::compile(header_.expression, index_.fields());
    }
    return *expression_;
}

// Reads a node onto the path. Every walk is bounded: a block already on the path is a
// loop, and no walk from the root reads more nodes than the file has pages.
void MdxTag::loadNode(std::uint32_t block) {
    const bool onPath = std::any_of(path_.begin(), path_.end(),
                                    [block](const MdxNode& n) { return n.block == block; });
    if (onPath || block == headerBlock_ || path_.size() >= kMaxDepth ||
        ++nodesRead_ > index_.pageLimit() + kMaxDepth) {
        raiseCorrupt(index_.fileName(), block);
    }
    const std::vector<std::uint8_t>& page = index_.readPage(block);
    MdxNode node = decodeNode(page, block, header_.itemLength, index_.fileName());
    checkUnderParent(node);
    path_.push_back(std::move(node));
}

// A child holds keys between its parent's key before its pointer and the key beside it
// (the greatest key below it). A page that breaks this is not the child the pointer was
// written for: damage, or a page that another process has since used for something else.
void MdxTag::checkUnderParent(const MdxNode& child) const {
    if (path_.empty() || child.empty()) {
        return;
    }
    const MdxNode& parent = path_.back();
    const auto compare = [&](const std::uint8_t* a, const std::uint8_t* b) {
        return compareWithNodeKey(keyFromNode(a, header_.keyType, header_.keyLength), b,
                                  header_.keyType, header_.keyLength, PrefixResult::Less,
                                  header_.descending);
    };
    const std::size_t at = parent.position;
    // A branch's greatest key is its last real key: the rightmost pointer's key bytes
    // are whatever the writer left there.
    const std::size_t keys = child.leaf ? child.size() : child.size() - 1;
    const bool aboveUpper =
        keys > 0 && at + 1 < parent.size() && compare(child.key(keys - 1), parent.key(at)) > 0;
    const bool belowLower = keys > 0 && at > 0 && compare(child.key(0), parent.key(at - 1)) < 0;
    if (aboveUpper || belowLower) {
        raiseCorrupt(index_.fileName(), child.block);
    }
}

void MdxTag::walkDirection(int direction) {
    if (direction != direction_) {
        nodesRead_ = 0;
        direction_ = direction;
    }
}

void MdxTag::startWalk() {
    release();
    stale_ = false;
    anchor_.reset();
    nodesRead_ = 0;
    direction_ = 0;
    beforeFirst_ = afterLast_ = positioned_ = false;
    loadNode(header_.rootBlock);
}

void MdxTag::descendFirst() {
    while (!path_.back().leaf) {
        MdxNode& node = path_.back();
        node.position = 0;
        loadNode(node.pointer(0));
    }
    path_.back().position = 0;
}

void MdxTag::descendLast() {
    while (!path_.back().leaf) {
        MdxNode& node = path_.back();
        node.position = node.size() - 1;
        loadNode(node.pointer(node.position));
    }
    MdxNode& leafNode = path_.back();
    leafNode.position = leafNode.empty() ? 0 : leafNode.size() - 1;
}

// Leaves the node on top of the path, writing it back first when it changed.
void MdxTag::popNode() {
    try {
        writeBackTop();
    } catch (...) {
        // A write failed: what is still in memory is never written (a node's own page
        // may hold entries that now live on a new page only in memory). The file holds
        // the tree as it was before the unwritten parent, read again at the next step.
        positioned_ = false;
        markStale(false);
        throw;
    }
    path_.pop_back();
}

// Moves to the first key of the next non-empty leaf; false (path gone) past the last.
bool MdxTag::stepForward() {
    while (true) {
        popNode();
        if (path_.empty()) {
            return false;
        }
        MdxNode& parent = path_.back();
        if (parent.position + 1 >= parent.size()) {
            continue;
        }
        ++parent.position;
        loadNode(parent.pointer(parent.position));
        descendFirst();
        if (!path_.back().empty()) {
            return true;
        }
    }
}

bool MdxTag::stepBackward() {
    while (true) {
        popNode();
        if (path_.empty()) {
            return false;
        }
        MdxNode& parent = path_.back();
        if (parent.position == 0) {
            continue;
        }
        --parent.position;
        loadNode(parent.pointer(parent.position));
        descendLast();
        if (!path_.back().empty()) {
            return true;
        }
    }
}

std::uint32_t MdxTag::settle() {
    positioned_ = !path_.empty() && path_.back().position < path_.back().size();
    return currentRecord();
}

std::uint32_t MdxTag::goFirst() {
    startWalk();
    descendFirst();
    if (path_.back().empty() && !stepForward()) {
        beforeFirst_ = afterLast_ = true;
        return 0;
    }
    return settle();
}

std::uint32_t MdxTag::goLast() {
    startWalk();
    descendLast();
    if (path_.back().empty() && !stepBackward()) {
        beforeFirst_ = afterLast_ = true;
        return 0;
    }
    return settle();
}

template <class Step>
bool MdxTag::leavingLeaf(Step step) {
    const KeyEntry from = *current();
    try {
        return step();
    } catch (const DbfError&) {
        leaveAt(from);
        throw;
    }
}

std::uint32_t MdxTag::goNext() {
    if (stale_ && !reposition()) {
        return afterLast_ ? 0 : settle();  // the entry that followed ours is the next one
    }
    if (afterLast_) {
        return 0;
    }
    if (!positioned_) {
        return goFirst();
    }
    walkDirection(1);
    MdxNode& leafNode = path_.back();
    if (leafNode.position + 1 < leafNode.size()) {
        ++leafNode.position;
        return settle();
    }
    if (!leavingLeaf([this] { return stepForward(); })) {
        positioned_ = false;
        afterLast_ = true;
        return 0;
    }
    return settle();
}

std::uint32_t MdxTag::goPrior() {
    if (stale_ && !reposition() && afterLast_) {
        afterLast_ = false;  // ours was the last entry: the one before it is the last now
        return goLast();
    }
    if (beforeFirst_) {
        return 0;
    }
    if (!positioned_) {
        return goLast();
    }
    walkDirection(-1);
    MdxNode& leafNode = path_.back();
    if (leafNode.position > 0) {
        --leafNode.position;
        return settle();
    }
    if (!leavingLeaf([this] { return stepBackward(); })) {
        positioned_ = false;
        beforeFirst_ = true;
        return 0;
    }
    return settle();
}

std::optional<KeyEntry> MdxTag::current() const {
    if (!positioned_) {
        return std::nullopt;
    }
    const MdxNode& node = path_.back();
    return KeyEntry{keyFromNode(node.key(node.position), header_.keyType, header_.keyLength),
                    node.pointer(node.position)};
}

std::uint32_t MdxTag::currentRecord() const {
    return positioned_ ? path_.back().pointer(path_.back().position) : 0;
}

SeekResult MdxTag::seek(const KeyValue& rawKey, RecordCondition condition, PrefixResult prefix) {
    const KeyValue key = normaliseKey(rawKey, header_.keyType);
    startWalk();
    path_.back().position = 0;
    const auto compare = [&](const MdxNode& node, std::size_t i) {
        return compareWithNodeKey(key, node.key(i), header_.keyType, header_.keyLength, prefix,
                                  header_.descending);
    };
    while (!path_.empty()) {
        MdxNode& node = path_.back();
        bool descended = false;
        for (std::size_t i = node.position; i < node.size(); ++i) {
            node.position = i;
            if (!node.leaf) {
                // The rightmost pointer stands for the greatest key of all.
                const int c = i + 1 == node.size() ? -1 : compare(node, i);
                const bool stop =
                    condition.kind == RecordCondition::Kind::AfterEquals ? c < 0 : c <= 0;
                if (stop) {
                    loadNode(node.pointer(i));
                    path_.back().position = 0;
                    descended = true;
                    break;
                }
                continue;
            }
            const int c = compare(node, i);
            if (c < 0) {
                return (positioned_ = true, SeekResult::Positioned);
            }
            if (c == 0) {
                const std::uint32_t record = node.pointer(i);
                switch (condition.kind) {
                    case RecordCondition::Kind::Any:
                        return (positioned_ = true, SeekResult::Found);
                    case RecordCondition::Kind::Record:
                        if (record == condition.record) {
                            return (positioned_ = true, SeekResult::Found);
                        }
                        break;
                    case RecordCondition::Kind::RecordOrAfter:
                        if (record >= condition.record) {
                            positioned_ = true;
                            return record == condition.record ? SeekResult::Found
                                                              : SeekResult::Positioned;
                        }
                        break;
                    case RecordCondition::Kind::AfterEquals:
                        break;
                }
            }
        }
        if (descended) {
            continue;
        }
        // This subtree is exhausted: go on with the next entry of its parent.
        popNode();
        if (!path_.empty()) {
            ++path_.back().position;
        }
    }
    afterLast_ = true;
    return SeekResult::PastEnd;
}

bool MdxTag::syncToRecord(std::uint32_t record, const KeyValue& key) {
    if (positioned_ && currentRecord() == record) {
        return true;
    }
    if (seek(key, RecordCondition::ofRecord(record), PrefixResult::Less) == SeekResult::Found) {
        return true;
    }
    goFirst();
    return false;
}

}  // namespace storage::mdx
