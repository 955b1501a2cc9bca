#pragma once

#include <optional>
#include <string>

#include "storage/platform/os_file.h"

// Whether another program changed a table under a list read from it: the stamps (size,
// modification time, which file the name stands for) of the table file and of its production
// index, taken just before the list was read and compared with the files as they are now. A
// write, a pack, a rebuilt index and a new file renamed over the old one all change a stamp.
namespace toolkit {

struct TableFilesStamp {
    std::string tablePath;  // empty: no list was read
    std::optional<storage::platform::FileStamp> table;
    std::optional<storage::platform::FileStamp> index;
    // A modification time too close to the moment it was taken: a later write within the same
    // step of the file system's clock would leave it unchanged (FileStamp::recent).
    bool recent = false;
};

// The stamps of the table at `tablePath` and of its production index (the path with ".mdx" in
// place of its last four characters), as they are now.
TableFilesStamp stampOfTable(const std::string& tablePath);

// Whether the table's files are no longer those `before` saw: a stamp differs, or `before` was
// too recent to trust and the files have aged since (the list is to be read once more, now that
// the stamps can tell). While the table file is missing (between the steps of a replace by
// another program), nothing is said yet.
bool tableChangedSince(const TableFilesStamp& before);

}  // namespace toolkit
