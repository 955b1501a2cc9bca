#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/dbf/dbf_index_set.h"

// Consistency checks of a tag, for the maintenance tool and the tests. Each returns the
// problems found, one sentence each, empty when the tag is sound.
namespace storage::mdx {

class MdxTag;

// The tree itself: every page read once, keys in order (strictly, in a unique tag),
// counts within the page's maximum, each branch key equal to the greatest key below it,
// no empty page below the root, every leaf at the same depth, a record number in every
// leaf entry.
std::vector<std::string> checkTagTree(MdxTag& tag);

// The tag against the table. `allRecords` visits every record, deleted ones included
// (deletion flag at byte 0); `recordCount` is the table's count. Every live record's key
// must be in the tag once (a unique tag: one entry per distinct key, held by the lowest
// record with the key, possibly one deleted after its entry was made), and no entry may
// name a record that does not produce its key, lies beyond `recordCount` or is 0.
std::vector<std::string> checkTagRecords(MdxTag& tag, const DbfRecordScan& allRecords,
                                         std::uint32_t recordCount);

}  // namespace storage::mdx
