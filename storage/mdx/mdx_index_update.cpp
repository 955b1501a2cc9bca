#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"

namespace storage::mdx {

// For each tag: a new record adds its key; a rewritten record loses its old entry when
// its key changed and gains the new one; an unchanged key whose entry is missing (a
// record left out of a unique build, then recalled) is added back. Nodes are written
// (and split) when each tag's path is released at the end.
bool MdxIndex::updateForRecord(std::uint32_t record, std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after) {
    bool changed = false;
    for (auto& tagPointer : tags_) {
        MdxTag& tag = *tagPointer;
        if (tag.header().hasFor) {
            raiseArgument(kUnsupportedForExpression, tag.header().forExpression, fileName());
        }
        const KeyExpression& expression = tag.keyExpression();
        const KeyValue newKey = expression.evaluate(after);
        bool insertionDue = true;
        if (!before.empty()) {
            const KeyValue oldKey = expression.evaluate(before);
            const bool found = tag.seek(oldKey, RecordCondition::ofRecord(record),
                                        PrefixResult::Less) == SeekResult::Found;
            if (compareKeys(oldKey, newKey, PrefixResult::Less, false) != 0) {
                if (found) {
                    tag.deleteCurrent();
                    changed = true;
                }
            } else {
                insertionDue = !found;
            }
        }
        if (insertionDue && tag.insertKey({newKey, record})) {
            changed = true;
        }
        tag.release();
    }
    return changed;
}

void MdxIndex::removeRecordKeys(std::uint32_t record, std::span<const std::uint8_t> image) {
    for (auto& tagPointer : tags_) {
        MdxTag& tag = *tagPointer;
        const KeyValue key = tag.keyExpression().evaluate(image);
        if (tag.seek(key, RecordCondition::ofRecord(record), PrefixResult::Less) ==
            SeekResult::Found) {
            tag.deleteCurrent();
        }
        tag.release();
    }
}

}  // namespace storage::mdx
