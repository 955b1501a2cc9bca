// dbftool: looks at and changes dBase tables from the command line, through the storage
// engine, for office administrators and scripts. Texts in and out are UTF-8.
//
// Exit status: 0 success, 1 check found a problem, 2 usage error, 3 engine error (message
// on standard error).

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "storage/platform/engine_error.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace {

constexpr const char* kUsage =
    "usage: dbftool COMMAND TABLE [ARGUMENTS]\n"
    "  info TABLE                       header, record count and fields\n"
    "  create TABLE FIELDLIST [--mark]  new dBase III table, fields \"ID,C,23,0;N,N,10,3;\"\n"
    "                                   (--mark: DOS Cyrillic code-page byte 0x26)\n"
    "  append TABLE [FILE]              one record per tab-separated line (default: stdin)\n"
    "  dump TABLE [--deleted] [--tag TAG]\n"
    "                                   visible records as tab-separated lines, in natural\n"
    "                                   order or in the order of a production index tag\n"
    "  delete TABLE RECNO...            mark records deleted\n"
    "  recall TABLE RECNO...            clear the deletion mark\n"
    "  pack TABLE                       remove deleted records (needs the table to itself)\n"
    "  zap TABLE                        remove every record (needs the table to itself)\n"
    "  index TABLE TAG KEY [--unique] [--descending]\n"
    "                                   build or replace a tag of the production index\n"
    "                                   (TABLE.mdx; needs the table to itself)\n"
    "  droptag TABLE TAG                remove a tag (needs the table to itself)\n"
    "  seek TABLE TAG KEY... [--deleted]\n"
    "                                   per key: \"found\" or \"near\" and a record number,\n"
    "                                   or \"eof\"\n"
    "  check TABLE                      check every tag against the table (exit 1: a problem)\n"
    "  restructure TABLE FIELDLIST      give the table the fields of FIELDLIST, keeping its\n"
    "                                   rows and tags (old files kept as TABLE_old.dbf/.mdx)\n"
    "  reindex TABLE                    rebuild every tag of the production index\n"
    "append, delete, recall, pack and zap keep the production index in step.\n";

struct Command {
    const char* name;
    int (*run)(const dbftool::Args&);
};

constexpr Command kCommands[] = {
    {"info", dbftool::runInfo},
    {"create", dbftool::runCreate},
    {"append", dbftool::runAppend},
    {"dump", dbftool::runDump},
    {"delete", dbftool::runDelete},
    {"recall", dbftool::runRecall},
    {"pack", dbftool::runPack},
    {"zap", dbftool::runZap},
    {"index", dbftool::runIndex},
    {"droptag", dbftool::runDropTag},
    {"seek", dbftool::runSeek},
    {"check", dbftool::runCheck},
    {"restructure", dbftool::runRestructure},
    {"reindex", dbftool::runReindex},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? dbftool::kUsage : dbftool::kOk;
    }
    const dbftool::Args args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) {
            continue;
        }
        try {
            return command.run(args);
        } catch (const dbftool::UsageError& error) {
            std::cerr << "dbftool " << command.name << ": " << error.message << "\n" << kUsage;
            return dbftool::kUsage;
        } catch (const storage::DbfError& error) {
            std::cerr << dbftool::toUtf8(error.what());
            if (!error.context().detail.empty()) {
                std::cerr << " (" << dbftool::toUtf8(error.context().detail) << ")";
            }
            std::cerr << "\n";
            return dbftool::kEngine;
        }
    }
    std::cerr << "dbftool: unknown command " << argv[1] << "\n" << kUsage;
    return dbftool::kUsage;
}
