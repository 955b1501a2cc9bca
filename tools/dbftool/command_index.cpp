// dbftool index TABLE TAG KEY [--unique] [--descending]: builds (or replaces) a tag of the
// table's production index, creating the ".mdx" beside the table when it is missing.
// dbftool droptag TABLE TAG: removes a tag; the last one leaves the bare 2048-byte file.
//
// Both need the table to themselves (opened exclusively): a tag added or removed while
// other programs have the index open would not be known to them, and they would write
// the old tag table back when they close it.
#include <memory>

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runIndex(const Args& args) {
    storage::mdx::MdxTagDefinition tag;
    Args words;
    for (const std::string& arg : args) {
        if (arg == "--unique") {
            tag.unique = true;
        } else if (arg == "--descending") {
            tag.ascending = false;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() != 3) {
        throw UsageError{"expects TABLE TAG KEY [--unique] [--descending]"};
    }
    tag.name = fromUtf8(words[1]);
    tag.expression = fromUtf8(words[2]);

    storage::DbfHandler table(fromUtf8(words[0]), false, true);
    table.open();
    const std::string path = storage::mdx::productionIndexPath(table.fileName());
    const bool existed = storage::platform::exists(path);
    auto options = storage::mdx::indexOptionsFor(table);
    options.createIfMissing = true;
    auto index = storage::mdx::MdxIndex::open(path, options);
    const storage::DbfRecordScan records = table.recordScan(false);
    if (existed && !storage::mdx::marksProductionIndex(table) && index->tagCount() > 0) {
        // The table did not name this file, so its tags were not kept in step.
        index->rebuild(records, table.recordCount());
    }
    index->addTag(tag, records, table.recordCount());
    index->close();
    storage::mdx::markProductionIndex(table);
    table.close();
    return kOk;
}

int runDropTag(const Args& args) {
    if (args.size() != 2) {
        throw UsageError{"expects TABLE TAG"};
    }
    const std::string name = fromUtf8(args[1]);
    storage::DbfHandler table(fromUtf8(args[0]), false, true);
    table.open();
    const std::string path = storage::mdx::productionIndexPath(table.fileName());
    std::unique_ptr<storage::mdx::MdxIndex> index;
    if (storage::platform::exists(path)) {
        index = storage::mdx::MdxIndex::open(path, storage::mdx::indexOptionsFor(table));
    }
    if (!index || !index->removeTag(name)) {
        throw storage::DbfError(storage::DbfErrorKind::NotFound,
                                storage::formatMessage(storage::mdx::kTagNotFound, {name}),
                                storage::mdx::fileContext(path));
    }
    index->close();
    table.close();
    return kOk;
}

}  // namespace dbftool
