#pragma once

#include <string>

#include "storage/platform/os_file.h"

// The work files of pack and zap in a table's folder (see dbf_pack.cpp for the order in
// which they are written and renamed):
//
//   _pk<table>_<stamp>.dbf     the new table, renamed over the table
//   _pk<table>_<stamp>.mdx     the new production index (its header names the table),
//                              renamed over the table's ".mdx" after the table was replaced
//   _pk<table>_<stamp>-N.mdx   the new copy of a further open index file
//
// <table> ties the files to their table by its whole file name (workFileTableKey): eight
// hexadecimal digits, so that the work names stay ASCII and short whatever the table is
// called. Tables whose names share their first characters (REESTR2023 and REESTR2024, which
// an index header names alike) never take each other's work files.
// A pack in progress holds each of its work files with an exclusive claim of the file
// (platform/os_file.h); a work file nobody claims belongs to a pack that died.
// Work files of earlier engines, "_pk<stamp>" with no table key, are tidied by the index
// header's table name as before, but only while no other table in the folder shares those
// eight characters: where one does, they are left alone.
namespace storage {

struct PackWorkTable {
    std::string stem;       // folder and "_pk<table>_<stamp>", without extension
    std::string path;       // stem + ".dbf"
    platform::OsFile file;  // created empty and claimed
};

// The key of the table `tablePath` in its work file names: the FNV-1a hash of its file name
// without folder and extension, ASCII letters in upper case, as eight hexadecimal digits.
std::string workFileTableKey(const std::string& tablePath);

// A new work table beside `tablePath`, under a name no file has.
PackWorkTable createPackWorkTable(const std::string& tablePath);

// Tidies the work files that packs which died left in the folder of `tablePath` (an index
// copy of another table waits for that table's next open):
//   - a work table nobody claims goes, with its index copies (those first: an index copy
//     without its work table means the table was already replaced, see below);
//   - an unclaimed production index copy whose work table is gone belongs to a pack that
//     died after replacing the table and before replacing its index: when its header names
//     this table, it is renamed over the table's ".mdx" (the step the pack did not take),
//     further index copies of that pack are removed.
//   - then the production index a pack moved aside ("~" before its name) is given its
//     name back when no new index took it, and removed when one did.
// Work files of packs still running are left alone. Failures are ignored: tidying is
// tried again at the next open.
void recoverAbandonedPacks(const std::string& tablePath) noexcept;

}  // namespace storage
