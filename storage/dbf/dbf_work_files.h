#pragma once

#include <string>

#include "storage/platform/os_file.h"

// The work files of pack and zap in a table's folder (see dbf_pack.cpp for the order in
// which they are written and renamed):
//
//   _pk<stamp>.dbf     the new table, renamed over the table
//   _pk<stamp>.mdx     the new production index (its header names the table), renamed
//                      over the table's ".mdx" after the table was replaced
//   _pk<stamp>-N.mdx   the new copy of a further open index file
//
// A pack in progress holds each of its work files with an exclusive claim of the file
// (platform/os_file.h); a work file nobody claims belongs to a pack that died.
namespace storage {

struct PackWorkTable {
    std::string stem;       // folder and "_pk<stamp>", without extension
    std::string path;       // stem + ".dbf"
    platform::OsFile file;  // created empty and claimed
};

// A new work table beside `tablePath`, under a name no file has.
PackWorkTable createPackWorkTable(const std::string& tablePath);

// Tidies the work files that packs which died left in the folder of `tablePath`:
//   - a work table nobody claims goes, with its index copies (those first: an index copy
//     without its work table means the table was already replaced, see below);
//   - an unclaimed production index copy whose work table is gone belongs to a pack that
//     died after replacing the table and before replacing its index: when its header names
//     this table, it is renamed over the table's ".mdx" (the step the pack did not take),
//     further index copies of that pack are removed. Copies naming another table wait
//     for that table's next open.
// Work files of packs still running are left alone. Failures are ignored: tidying is
// tried again at the next open.
void recoverAbandonedPacks(const std::string& tablePath) noexcept;

}  // namespace storage
