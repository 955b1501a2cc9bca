#include <cstdio>
#include <string>

#include "storage/dbf/dbf_handler.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runDump(const Args& args) {
    bool deleted = false;
    Args words;
    for (const std::string& arg : args) {
        if (arg == "--deleted") {
            deleted = true;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() != 1) {
        throw UsageError{"expects TABLE [--deleted]"};
    }
    storage::DbfHandler table(fromUtf8(words[0]), true, false);
    table.open();
    table.setUseDeleted(deleted);
    table.selectNaturalOrder();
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
