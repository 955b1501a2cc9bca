#pragma once

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_index_set.h"

// A table opened by a command that writes records: with its production index, when the
// table has one, so that every tag stays in step with the writes (and is rebuilt by pack
// and zap).
namespace dbftool {

// Opens `table` and its production index; returns the index files (nullptr: none).
storage::mdx::MdxIndexSet* openWithIndex(storage::DbfHandler& table);

// Closes the index files, then the table, so that a failure to write an index back is
// reported rather than lost in a destructor.
void closeWithIndex(storage::DbfHandler& table);

}  // namespace dbftool
