// The restructure and reindex commands of dbftool in a program of their own, so that the
// table layer's tests can run them as real processes (and kill them) before the commands
// are listed in dbftool's own dispatch. Same exit statuses: 0, 2 usage, 3 failure.

#include <cstring>
#include <iostream>

#include "storage/dbf/dbf_error.h"
#include "tools/dbftool/commands.h"

namespace dbftool {
int runRestructure(const Args& args);
int runReindex(const Args& args);
}  // namespace dbftool

int main(int argc, char** argv) {
    if (argc < 2) {
        return dbftool::kUsage;
    }
    const dbftool::Args args(argv + 2, argv + argc);
    try {
        if (std::strcmp(argv[1], "restructure") == 0) {
            return dbftool::runRestructure(args);
        }
        if (std::strcmp(argv[1], "reindex") == 0) {
            return dbftool::runReindex(args);
        }
    } catch (const dbftool::UsageError& error) {
        std::cerr << error.message << "\n";
    } catch (const storage::DbfError& error) {
        std::cerr << error.what() << "\n";
        return dbftool::kEngine;
    }
    return dbftool::kUsage;
}
