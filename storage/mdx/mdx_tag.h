#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/mdx/key_expression.h"
#include "storage/mdx/key_value.h"
#include "storage/mdx/mdx_node.h"
#include "storage/mdx/mdx_tag_header.h"

namespace storage::mdx {

class MdxIndex;

enum class SeekResult { Found, Positioned, PastEnd };

// Which entry among equal keys a seek stops at.
struct RecordCondition {
    enum class Kind { Any, AfterEquals, Record, RecordOrAfter } kind = Kind::Any;
    std::uint32_t record = 0;

    static RecordCondition any() { return {}; }
    // Past the last equal key: where a new key of a non-unique tag goes.
    static RecordCondition afterEquals() { return {Kind::AfterEquals, 0}; }
    static RecordCondition ofRecord(std::uint32_t r) { return {Kind::Record, r}; }
    // The entry of record r, or else the first entry that would follow it: among equal
    // keys the first of a record number not below r (Positioned there).
    static RecordCondition recordOrAfter(std::uint32_t r) { return {Kind::RecordOrAfter, r}; }
};

// One tag of an index file, with its cursor: the path of node images from the root page
// down to the current leaf. Nodes are read when the cursor descends into them; changed
// nodes are written (and split when they overflow) when the path is released. Every
// positioning from the root (GoFirst, GoLast, Seek) releases the old path and re-reads
// the pages, so changes of other processes are seen.
class MdxTag {
  public:
    MdxTag(MdxIndex& index, std::string name, std::uint32_t headerBlock);
    MdxTag(const MdxTag&) = delete;
    MdxTag& operator=(const MdxTag&) = delete;

    const std::string& name() const { return name_; }
    MdxIndex& index() { return index_; }
    std::uint32_t headerBlock() const { return headerBlock_; }
    const MdxTagHeader& header() const { return header_; }
    const std::string& expression() const { return header_.expression; }
    char keyType() const { return header_.keyType; }
    bool ascending() const { return !header_.descending; }
    bool unique() const { return header_.unique; }

    // Positioning. Each returns the record number under the cursor, or 0 with before-first
    // (GoFirst on an empty tag, GoPrior past the first key) or after-last set.
    std::uint32_t goFirst();
    std::uint32_t goLast();
    std::uint32_t goNext();
    std::uint32_t goPrior();
    // Whether the next step (`direction` 1 forward, -1 backward) stays on the leaf the
    // cursor holds in memory, reading no page.
    bool stepStaysInLeaf(int direction) const {
        if (!positioned_ || stale_ || path_.empty()) {
            return false;
        }
        const MdxNode& leafNode = path_.back();
        return direction > 0 ? leafNode.position + 1 < leafNode.size() : leafNode.position > 0;
    }
    bool beforeFirst() const { return beforeFirst_; }
    bool afterLast() const { return afterLast_; }
    // The entry under the cursor; nothing when the cursor is on no key.
    std::optional<KeyEntry> current() const;
    std::uint32_t currentRecord() const;
    // The block of the leaf under the cursor (0 without a path).
    std::uint32_t currentPage() const { return path_.empty() ? 0 : path_.back().block; }

    // Seeks `key` (normalised here) from the root. Found: the cursor is on an equal key
    // (for a Record condition, on that record's entry); Positioned: on the first greater
    // key; PastEnd: the key is greater than every key, after-last is set.
    SeekResult seek(const KeyValue& key, RecordCondition condition, PrefixResult prefix);
    // Puts the cursor on the entry of record `record` whose key is `key`; true when it
    // exists, else the cursor is on the first key.
    bool syncToRecord(std::uint32_t record, const KeyValue& key);

    // Adds an entry (key, record number). False when the tag is unique and holds the key.
    bool insertKey(const KeyEntry& entry);
    // Removes the entry under the cursor. The cursor must be positioned again afterwards.
    void deleteCurrent();
    // Writes every changed node (splitting overfull ones) and a changed header; drops the
    // path.
    void release();
    // Whether release() has anything to write.
    bool hasPendingChanges() const;

    // The compiled key expression (see KeyExpression), made on first use.
    const KeyExpression& keyExpression();

    // Re-reads the header page.
    void readHeader();
    // Takes the tag's header page at `headerBlock` (another process may have rebuilt or
    // re-created the tag) and forgets the cursor's pages, keeping the entry it was on:
    // the next step (GoNext, GoPrior) first seeks that entry again in the tree as it is
    // now and goes on from there, or from the entry that now follows it when it is gone.
    // True when the header moved or changed.
    bool reload(std::uint32_t headerBlock);

    // Where the cursor is, to be taken over by the tag that replaces this one (a tag
    // removed and created again by another process is a new object here).
    struct Place {
        std::optional<KeyEntry> entry;
        bool beforeFirst = false;
        bool afterLast = false;
        char keyType = 'C';
        std::uint16_t keyLength = 0;
    };
    Place place() const;
    // Goes on from `place` at the next step, as after reload(), when its keys are of
    // this tag's type and length.
    void resumeAt(const Place& place);
    void writeHeader();
    void setHeader(const MdxTagHeader& header) {
        header_ = header;
        headerChanged_ = true;
    }

  private:
    friend class MdxTreeBuilder;

    MdxNode& leaf() { return path_.back(); }
    void loadNode(std::uint32_t block);
    void startWalk();
    void descendFirst();
    void descendLast();
    bool stepForward();
    bool stepBackward();
    void popNode();
    void writeBackTop();
    MdxNode splitOff(MdxNode& node, std::size_t count);
    std::uint32_t allocateNodePage(std::uint32_t& prevBlock);
    void propagateLastKey(std::size_t depth);
    std::uint32_t settle();
    void checkUnderParent(const MdxNode& child) const;
    void markStale(bool keepEntry);
    bool reposition();
    void leaveAt(const KeyEntry& entry);
    template <class Step>
    bool leavingLeaf(Step step);

    MdxIndex& index_;
    std::string name_;
    std::uint32_t headerBlock_;
    MdxTagHeader header_;
    bool headerChanged_ = false;
    std::optional<KeyExpression> expression_;

    std::vector<MdxNode> path_;
    bool beforeFirst_ = false;
    bool afterLast_ = false;
    bool positioned_ = false;  // the cursor is on a key
    // After reload(): the path is gone; the entry the cursor was on (if any) and its
    // before-first / after-last state wait for the next step.
    bool stale_ = false;
    std::optional<KeyEntry> anchor_;
    // Nodes read since the last positioning from the root or change of direction: a walk
    // in one direction reads each node at most once, so more reads than the file has
    // pages mean the pointers lead in circles.
    std::size_t nodesRead_ = 0;
    int direction_ = 0;
    void walkDirection(int direction);
};

}  // namespace storage::mdx
