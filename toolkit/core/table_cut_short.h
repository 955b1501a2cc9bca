#pragma once

#include <optional>
#include <string>

// A table file shorter than its header says (copied or written only in part, cut by a full
// disk): its index then points past its end, and the index is not what is damaged.
namespace toolkit {

// Whether the table file at `tablePath` (Windows-1251) holds fewer bytes than its header's
// record count, header length and record length need; false when it cannot be read.
bool tableCutShort(const std::string& tablePath);

// The table of an index file: the existing file with the index's name and ".dbf" (letter
// case aside); nothing when there is none.
std::optional<std::string> tableOfIndex(const std::string& indexPath);

}  // namespace toolkit
