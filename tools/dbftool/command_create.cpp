/*
 * Creates a table from a field list. With --mark, which may come anywhere among the arguments, it
 * also writes the code-page byte at header offset 29 of the new file.
 */
#include <cstdint>

#include "storage/dbf/dbf_table_builder.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/os_file.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runCreate(const Args& args) {
    bool mark = false;
    Args words;
    for (const std::string& arg : args) {
        if (arg == "--mark") {
            mark = true;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() != 2) {
        throw UsageError{"expects TABLE FIELDLIST [--mark]"};
    }
    std::vector<storage::DbfNewField> fields;
    try {
        fields = storage::DbfTableBuilder::parseFieldList(fromUtf8(words[1]));
    } catch (const storage::DbfError& error) {
        // A field list the engine rejects is reported as a usage error carrying the engine's
        // message.
        throw UsageError{toUtf8(error.what())};
    }
    // --mark reopens the file by the name that create returns.
    const std::string name = storage::DbfTableBuilder::create(fromUtf8(words[0]), fields);
    if (mark) {
        // the code-page byte, as the programs' table layer marks its DOS Cyrillic tables
        storage::platform::OsFile file = storage::platform::OsFile::openExisting(name, true);
        const std::uint8_t dosCyrillic = 0x26;
        file.writeAt(29, &dosCyrillic, 1);
    }
    return kOk;
}

}  // namespace dbftool
