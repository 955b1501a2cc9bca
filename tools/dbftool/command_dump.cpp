#include <cstdio>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_production_index.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

namespace {

// Natural order, or the order of tag `tag` of the production index.
void selectOrder(storage::DbfHandler& table, const std::string& tag) {
    if (tag.empty()) {
        table.selectNaturalOrder();
        return;
    }
    storage::mdx::MdxIndexSet* indexes =
        storage::mdx::attachProductionIndex(table, storage::mdx::ProductionIndexUse::Read);
    if (indexes == nullptr) {
        throw storage::DbfError(storage::DbfErrorKind::NotFound,
                                storage::formatMessage(storage::mdx::kTagNotFound, {tag}),
                                storage::mdx::fileContext(table.fileName()));
    }
    indexes->selectTag(tag);
    table.setReadAhead(false);
}

}  // namespace

int runDump(const Args& args) {
    bool deleted = false;
    std::string tag;
    Args words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--deleted") {
            deleted = true;
        } else if (args[i] == "--tag" && i + 1 < args.size() && !args[i + 1].empty()) {
            tag = fromUtf8(args[++i]);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 1) {
        throw UsageError{"expects TABLE [--deleted] [--tag TAG]"};
    }
    storage::DbfHandler table(fromUtf8(words[0]), true, false);
    table.open();
    table.setUseDeleted(deleted);
    selectOrder(table, tag);
    const TableText text(table);
    std::string line;
    for (table.go(storage::kDbfGoTop); !table.eof(); table.go(storage::kDbfGoNext)) {
        line = std::to_string(table.recordNumber());
        if (deleted) {
            line += table.isDeleted() ? "\t*" : "\t";
        }
        for (std::size_t i = 1; i <= table.fieldCount(); ++i) {
            line += '\t';
            line += text.fromTable(table.text(i));
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? kOk : kEngine;
}

}  // namespace dbftool
