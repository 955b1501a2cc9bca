// dbftool restructure TABLE FIELDLIST: the table gets the fields of FIELDLIST
// ("ID,C,23,0;NAME,C,60,0;"), keeping its visible rows and rebuilding its production
// index tags under their names and expressions; the old files stay as "_old.dbf" and
// "_old.mdx". Through the directory programs' table helper layer (mode 4); its messages
// go to standard error, and a refusal or failure exits with status 3.

#include "toolkit/core/table_maintenance.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace dbftool {

int runRestructure(const Args& args) {
    if (args.size() != 2) {
        throw UsageError{"restructure needs TABLE and FIELDLIST"};
    }
    std::string fieldList = fromUtf8(args[1]);
    return toolkit::MaintainTable(4, fromUtf8(args[0]), fieldList, "", "", true, false) ? kOk
                                                                                        : kEngine;
}

}  // namespace dbftool
