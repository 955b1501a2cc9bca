#include "storage/mdx/mdx_production_index.h"

#include "storage/dbf/dbf_header.h"
#include "storage/platform/file_names.h"

namespace storage::mdx {

namespace {

// The table's file name without folder and extension.
std::string stemOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find_last_of('.'));
}

}  // namespace

MdxOpenOptions indexOptionsFor(const DbfTable& table) {
    MdxOpenOptions options;
    options.shared = table.shared();
    options.readWrite = table.readWrite();
    options.lockProtocol = table.lockProtocol();
    options.tableName = stemOf(table.fileName());
    options.fields = table.fields();
    return options;
}

bool marksProductionIndex(const DbfTable& table) {
    return (table.tableFlags() & kDbfFlagProductionIndex) != 0;
}

void markProductionIndex(DbfTable& table) {
    if (table.shared()) {
        table.refreshHeader();
    }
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
    MdxIndexSet* attached = set.get();
    table.setIndexSet(std::move(set));
    return attached;
}

}  // namespace storage::mdx
