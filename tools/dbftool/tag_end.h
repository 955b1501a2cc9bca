#pragma once

#include "storage/mdx/mdx_index_set.h"

namespace dbftool {

// After a walk or seek along the current tag of `indexes` gave no record: raises "Index
// file %s is corrupted" when the cursor stopped on a leaf entry (one whose record number
// is 0, which a walk cannot tell from the end of the tag) rather than at the end.
void requireEndOfTag(const storage::mdx::MdxIndexSet& indexes);

}  // namespace dbftool
