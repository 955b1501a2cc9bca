// dbftool reindex TABLE: rebuilds every tag of the table's production index from the
// records (unique tags), through the directory programs' table helper layer (mode 2). The
// table must not be open anywhere else; messages go to standard error, and a failure
// exits with status 3.

#include "toolkit/core/table_maintenance.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runReindex(const Args& args) {
    if (args.size() != 1) {
        throw UsageError{"reindex needs TABLE"};
    }
    std::string unused;
    return toolkit::MaintainTable(2, fromUtf8(args[0]), unused, "", "", true, false) ? kOk
                                                                                     : kEngine;
}

}  // namespace dbftool
