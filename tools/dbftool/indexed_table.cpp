/*
 * Opens a table with its production index attached for maintenance, and closes the index files
 * before the table so that their write-back errors surface.
 */
#include "tools/dbftool/indexed_table.h"

#include "storage/mdx/mdx_production_index.h"

namespace dbftool {

storage::mdx::MdxIndexSet* openWithIndex(storage::DbfHandler& table) {
    table.open();
    return storage::mdx::attachProductionIndex(table, storage::mdx::ProductionIndexUse::Maintain);
}

void closeWithIndex(storage::DbfHandler& table) {
    if (auto* indexes = dynamic_cast<storage::mdx::MdxIndexSet*>(table.indexSet())) {
        indexes->closeAll();
    }
    table.close();
}

}  // namespace dbftool
