#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/dataset/dbf_data_set.h"

// A table's production index built anew beside the old one and put in its place by one
// rename, so that the index file is at every moment either the old, complete file or the
// new, complete one. The work files are those of pack (storage/dbf/dbf_work_files.h):
//
//   R0  P = "_pk<table key>_<stamp>.dbf" created empty and claimed: the mark of work in
//       progress (storage/dbf/dbf_work_files.h names the parts).
//   R1  Q = "_pk<table key>_<stamp>.mdx" written tag by tag (its header names the table).
//   R2  Q claimed, P removed: Q alone means a complete index waiting for its rename.
//   R3  the table's header marked as having a production index; rename(Q -> I). Where the
//       system renames no file that is open (Windows, SMB shares), Q's claim is given up
//       just before the rename; I is not open here then (building a tag closes the table's
//       index files).
//
// Killed in R0-R1: P is unclaimed, and the next open of a table in the folder removes P
// and Q; I is untouched. Killed in R2-R3: Q is complete and unclaimed, and the next open
// of the table renames it over I (the step not taken). The table is held exclusively
// throughout, so no record is written that Q would miss. A rename refused in R3 (another
// workstation holds I open, on a share) leaves I as it was (renameFile puts back a file it
// moved aside), takes the mark back from a table that had no index, removes Q and P and
// raises the error.
namespace toolkit {

struct TagDefinition {
    std::string name;
    std::string expression;
    std::string forExpression;  // empty: every record
    bool unique = true;
    bool descending = false;
};

// The tags of the index files open on `table`, in their order, with their whole
// definitions.
std::vector<TagDefinition> openTagDefinitions(storage::DbfDataSet& table);

// The tags of the production index at `indexPath` of `table` (open exclusively), each as
// the file states it: name, key expression, filter, unique, descending; the file is only
// read. "Index file %s is corrupted" (kind Corrupt, what is wrong as detail) when it cannot
// be read as an index: empty, cut short, a tag table or tag header that cannot be right.
std::vector<TagDefinition> indexTagDefinitions(storage::DbfDataSet& table,
                                               const std::string& indexPath);

// Builds every tag of `tags` over no records in an index held in memory, so that the
// engine's refusal of a tag (its name, a key or filter naming no field of `table`, the room
// for tags) is raised before any file is touched.
void tryTagDefinitions(storage::DbfDataSet& table, const std::string& indexPath,
                       const std::vector<TagDefinition>& tags);

// Rebuilds every tag of the production index of `table` (open exclusively, at `tablePath`)
// with its definition as the old index states it, the new index replacing the old one as
// replaceProductionIndex does. Nothing is changed when a tag cannot be given back as it
// was: an index that cannot be read (indexTagDefinitions), a tag the table's fields no
// longer give (tryTagDefinitions), or a missing index that the table's header names
// ("File %s could not be found", kind NotFound); the error is raised. False when there is
// nothing to rebuild: no index and none named, or an index without tags.
bool rebuildProductionIndex(storage::DbfDataSet& table, const std::string& tablePath);

// Called for a tag whose key (or filter) expression cannot be used: true leaves that tag
// out and goes on, false abandons the new index (the old one stays as it was).
using BadTagExpression = std::function<bool(const TagDefinition&)>;

// Replaces the production index of `table` (open exclusively, at `tablePath`) by a new one
// holding `tags`, built over the table's records. `stage` names the tag being built for
// the progress box. True when the new index took the old one's place; false when no tag
// could be built or a bad expression abandoned it (nothing changed). Other engine errors
// remove the work files, leave the old index and are raised.
bool replaceProductionIndex(storage::DbfDataSet& table, const std::string& tablePath,
                            const std::vector<TagDefinition>& tags,
                            const BadTagExpression& badExpression);

}  // namespace toolkit
