/*
 * Connects a table handler to the production index beside its file. Open options come from the
 * table's own settings, and the header bit records that the index exists. attachProductionIndex
 * opens the file and hands the set to the handler.
 */
#include "storage/mdx/mdx_production_index.h"

#include "storage/dbf/dbf_header.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"

namespace storage::mdx {

MdxOpenOptions indexOptionsFor(const DbfTable& table) {
    MdxOpenOptions options;
    options.shared = table.shared();
    options.readWrite = table.readWrite();
    options.lockProtocol = table.lockProtocol();
    options.tableName = platform::stemOf(table.fileName());
    options.fields = table.fields();
    return options;
}

bool marksProductionIndex(const DbfTable& table) {
    return (table.tableFlags() & kDbfFlagProductionIndex) != 0;
}

void markProductionIndex(DbfTable& table) {
    // A shared table's header may have changed since it was read, so it is refreshed before the
    // bit is tested and the header is rewritten.
    if (table.shared()) {
        table.refreshHeader();
    }
    // The header is written only when the bit is clear, so marking twice writes nothing.
    if (!marksProductionIndex(table)) {
        table.setTableFlags(table.tableFlags() | kDbfFlagProductionIndex);
        table.rewriteHeader();
    }
}

MdxIndexSet* attachProductionIndex(DbfHandler& table, ProductionIndexUse use) {
    const std::string path = productionIndexPath(table.fileName());
    if (!platform::exists(path) ||
        (use == ProductionIndexUse::Maintain && !marksProductionIndex(table))) {
        return nullptr;
    }
    auto set = std::make_unique<MdxIndexSet>(table.fileName(), table.fields());
    set->openFile(path, indexOptionsFor(table));
    // The pointer is taken before the set is moved into the handler, which owns it from then on.
    MdxIndexSet* attached = set.get();
    table.setIndexSet(std::move(set));
    return attached;
}

}  // namespace storage::mdx
