#pragma once

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_index_set.h"

// A table's production index (".mdx" beside it, see productionIndexPath) as the tools and
// the table layer open it on a table handler.
//
// The table's header says whether it has a production index (byte 28, bit 0). A file
// beside a table whose header does not name it was not kept in step with the records
// (another program found no index and cleared the mark): it is read, but not written,
// until a tag is built into it again.
namespace storage::mdx {

// Options for an index file of `table`: the table's sharing, access and lock protocol,
// its name for a new file's header, and its fields for key expressions.
MdxOpenOptions indexOptionsFor(const DbfTable& table);

// Whether the table's header names a production index.
bool marksProductionIndex(const DbfTable& table);

// Sets the table's production index mark and writes the header at once (a shared table
// is refreshed first).
void markProductionIndex(DbfTable& table);

enum class ProductionIndexUse {
    Read,      // opened whenever the file exists
    Maintain,  // opened when the file exists and the table's header names it
};

// Opens the table's production index into a new MdxIndexSet owned by the handler, which
// from then on keeps every tag in step with appends and record writes (and rebuilds them
// after pack and zap). Natural order stays current. Returns the set, or nullptr when the
// table has no production index to open for `use`.
MdxIndexSet* attachProductionIndex(DbfHandler& table, ProductionIndexUse use);

}  // namespace storage::mdx
