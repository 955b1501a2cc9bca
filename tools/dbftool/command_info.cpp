/*
 * Opens the table and warns of file size problems. It then prints the header's values one per
 * line, and each field as name, type, width and decimals separated by tabs.
 */
#include <cstdio>

#include "storage/dbf/dbf_table.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_condition.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runInfo(const Args& args) {
    if (args.size() != 1) {
        throw UsageError{"expects TABLE"};
    }
    storage::DbfTable table(fromUtf8(args[0]), true, false);
    table.open();
    warnOfFileSizeProblems(table);
    std::printf("version: 0x%02X\n", table.version());
    std::printf("records: %u\n", table.recordCount());
    std::printf("header length: %u\n", table.headerLength());
    std::printf("record length: %u\n", table.recordLength());
    std::printf("code page byte: 0x%02X\n", table.languageDriver());
    std::printf("flags: 0x%02X\n", table.tableFlags());
    std::printf("fields: %zu\n", table.fieldCount());
    for (const storage::DbfFieldDef& field : table.fields()) {
        // Field names are converted to UTF-8 for the output, and decimals is widened to unsigned
        // so that it matches %u.
        std::printf("%s\t%c\t%u\t%u\n", toUtf8(field.name).c_str(), field.type, field.width,
                    static_cast<unsigned>(field.decimals));
    }
    return kOk;
}

}  // namespace dbftool
