#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "storage/platform/os_file.h"

// Whether another program changed a table under a list read from it: the stamps (size,
// modification time, which file the name stands for) of the table file and of its production
// index, taken just before the list was read and compared with the files as they are now. A
// write, a pack, a rebuilt index and a new file renamed over the old one all change a stamp.
//
// On a file server stamps tell too little: the client keeps a file's attributes for a while
// (a second on SMB, up to a minute on NFS) and the server may move a write time only when the
// writer closes the file, so a record another workstation changed in place may leave both
// stamps as they were for as long as that workstation keeps the table open. There the list is
// read again once it is kShareRereadAfter old, whatever the stamps say; on a disk of this
// machine only a changed stamp reads it again.
namespace toolkit {

// How old a list read from a share may grow before it is read again: what another workstation
// changed shows within this time (plus the watch's second).
inline constexpr std::chrono::seconds kShareRereadAfter{5};

struct TableFilesStamp {
    std::string tablePath;  // empty: no list was read
    std::optional<storage::platform::FileStamp> table;
    std::optional<storage::platform::FileStamp> index;
    // A modification time too close to the moment it was taken: a later write within the same
    // step of the file system's clock would leave it unchanged (FileStamp::mayMissNextWrite).
    bool recent = false;
    // When the stamps were taken.
    std::chrono::steady_clock::time_point takenAt{};
};

// The stamps of the table at `tablePath` and of its production index (the path with ".mdx" in
// place of its last four characters), as they are now.
TableFilesStamp stampOfTable(const std::string& tablePath);

// Whether the files stamped `now` are no longer those `before` saw: a stamp differs; or the
// stamps are those of a share (FileStamp::followsWrites false) and `now` was taken at least
// kShareRereadAfter after `before`; or `before` was too recent to trust and the files have
// aged since (the list is to be read once more, now that the stamps can tell). While the table
// file is missing (between the steps of a replace by another program), nothing is said yet.
bool filesChanged(const TableFilesStamp& before, const TableFilesStamp& now);

// filesChanged from `before` to the files as they are now.
bool tableChangedSince(const TableFilesStamp& before);

}  // namespace toolkit
