/*
 * Turns a cursor stopped on a tag entry, rather than at its end, into the index's corruption
 * error.
 */
#include "tools/dbftool/tag_end.h"

namespace dbftool {

void requireEndOfTag(const storage::mdx::MdxIndexSet& indexes) {
    const storage::mdx::MdxTag* tag = indexes.currentTag();
    if (tag != nullptr && !tag->afterLast() && tag->current()) {
        indexes.raiseRecordOutside(tag->currentRecord());
    }
}

}  // namespace dbftool
