// dbftool: looks at and changes dBase tables from the command line, through the storage
// engine, for office administrators and scripts. Texts in and out are UTF-8.
//
// Exit status: 0 success, 1 check found a problem, 2 usage error, 3 engine error (message
// on standard error).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "storage/dbf/dbf_lock_wait.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_system.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_text.h"

namespace {

// Shown after every usage error and by --help: on standard output for --help, on standard error
// when no command is given.
constexpr const char* kUsage =
    "usage: dbftool [OPTIONS] COMMAND TABLE [ARGUMENTS]\n"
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
    "  reindex TABLE                    rebuild every tag of the production index as the\n"
    "                                   index states it; nothing changes (exit 3) when a\n"
    "                                   tag cannot be rebuilt so (a damaged or missing index)\n"
    "  reindex TABLE --tags-of PROGRAM | --tag NAME:KEY[:unique][:descending][:for=COND]...\n"
    "                                   build a missing production index, or replace one\n"
    "                                   whose tags cannot be rebuilt: with the tags\n"
    "                                   waterbook or partybook gives the table, or with the\n"
    "                                   tags given (one argument each, repeatable)\n"
    "append, delete, recall, pack and zap keep the production index in step.\n"
    "options (before or after the command):\n"
    "  --lock-wait SECONDS              how long a write waits for a lock that another\n"
    "                                   workstation or program holds (default 60)\n"
    "  --no-locks-ok                    write even where the folder's mount keeps locks on\n"
    "                                   this machine (nobrl, nolock): only when nobody else\n"
    "                                   uses the folder\n";

// One entry of the dispatch table; main matches the first word left after the global options
// against name.
struct Command {
    const char* name;
    int (*run)(const dbftool::Args&);
    bool writes;  // opens the table (or creates files beside it) for writing
};

// Searched in order by main. A name not listed here ends as an unknown command with status 2. The
// writes flag decides whether the shared-lock check runs before the command does.
constexpr Command kCommands[] = {
    {"info", dbftool::runInfo, false},
    {"create", dbftool::runCreate, true},
    {"append", dbftool::runAppend, true},
    {"dump", dbftool::runDump, false},
    {"delete", dbftool::runDelete, true},
    {"recall", dbftool::runRecall, true},
    {"pack", dbftool::runPack, true},
    {"zap", dbftool::runZap, true},
    {"index", dbftool::runIndex, true},
    {"droptag", dbftool::runDropTag, true},
    {"seek", dbftool::runSeek, false},
    {"check", dbftool::runCheck, false},
    {"restructure", dbftool::runRestructure, true},
    {"reindex", dbftool::runReindex, true},
};

// The options that hold for every command.
struct GlobalOptions {
    // Passed as it stands to allowWritesWithoutSharedLocks, so false is applied as well as true.
    bool noLocksOk = false;
    // Left empty, the engine's lock-wait policy stays as it is. Only a given --lock-wait replaces
    // its patience.
    std::optional<std::chrono::milliseconds> lockWait;
};

// A number of seconds, with at most three decimals ("0", "90", "2.5").
std::chrono::milliseconds seconds(const std::string& text) {
    // Splits at the first point. With no point, npos makes substr take the whole text as the whole
    // part and the fraction stays empty.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Refuses an empty whole part or one of more than seven digits, more than three decimals, a
    // trailing point ("5.") and any other character, signs included. Seven digits times 1000 stays
    // well inside long long.
    if (whole.empty() || whole.size() > 7 ||
        whole.find_first_not_of("0123456789") != std::string::npos || fraction.size() > 3 ||
        (point != std::string::npos && fraction.empty()) ||
        fraction.find_first_not_of("0123456789") != std::string::npos) {
        throw dbftool::UsageError{"--lock-wait needs a number of seconds, not \"" + text + "\""};
    }
    // The fraction is padded to milliseconds: "2.5" gives 2000 + stoll("500") = 2500; "0.05" gives
    // 0 + stoll("050") = 50.
    return std::chrono::milliseconds(
        std::stoll(whole) * 1000 +
        (fraction.empty() ? 0 : std::stoll((fraction + "00").substr(0, 3))));
}

// Takes the global options out of `words`, wherever they stand.
GlobalOptions takeGlobalOptions(dbftool::Args& words) {
    GlobalOptions options;
    dbftool::Args rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--no-locks-ok") {
            options.noLocksOk = true;
        } else if (word == "--lock-wait") {
            // --lock-wait as the last word has no value to take.
            if (i + 1 == words.size()) {
                throw dbftool::UsageError{"--lock-wait needs a number of seconds"};
            }
            // The value is the next word, consumed here so that it is never taken for the command
            // or the table.
            options.lockWait = seconds(words[++i]);
        } else if (word.rfind("--lock-wait=", 0) == 0) {
            // The --lock-wait=N form carries its value in the same word and goes through the same
            // parsing.
            options.lockWait = seconds(word.substr(std::strlen("--lock-wait=")));
        } else {
            // Every other word keeps its order, so options may stand before, between or after the
            // command's words.
            rest.push_back(word);
        }
    }
    words = std::move(rest);
    return options;
}

// Runs once options are parsed and help is handled, before the command, so both settings hold for
// every file the command opens.
void apply(const GlobalOptions& options) {
    storage::platform::allowWritesWithoutSharedLocks(options.noLocksOk);
    if (options.lockWait) {
        // Starts from the current policy so that only patience changes and its other fields keep
        // their values.
        storage::DbfLockWaitPolicy policy = storage::dbfLockWaitPolicy();
        policy.patience = *options.lockWait;
        storage::setDbfLockWaitPolicy(std::move(policy));
    }
}

// The table a command works on: its first argument that is not an option.
std::string tableOf(const dbftool::Args& args) {
    // Returns the first word not starting with "--". It is empty when every argument is an option;
    // then no shared-lock check runs and no lock-conflict hint is printed.
    for (const std::string& arg : args) {
        if (arg.rfind("--", 0) != 0) {
            return arg;
        }
    }
    return {};
}

// The engine's message with its detail, and for a refusal that the administrator can act
// on, what it means.
void reportEngineError(const storage::DbfError& error, const char* command,
                       const std::string& table) {
    // The engine's texts are Windows-1251, so the message and its detail are converted for output.
    std::cerr << dbftool::toUtf8(error.what());
    if (!error.context().detail.empty()) {
        std::cerr << " (" << dbftool::toUtf8(error.context().detail) << ")";
    }
    std::cerr << "\n";
    // The lock-conflict hint names the table, so it is printed only when there is one.
    // LocksNotShared gets its hint either way.
    if (error.kind() == storage::DbfErrorKind::LockConflict && !table.empty()) {
        std::cerr << "dbftool " << command << ": " << table
                  << " is held by another workstation or program; try again when it is done\n";
    } else if (error.kind() == storage::DbfErrorKind::LocksNotShared) {
        std::cerr << "dbftool " << command
                  << ": the folder's mount keeps byte-range locks on this machine, where other "
                     "workstations do not see them; give --no-locks-ok only when nobody else "
                     "uses the folder\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    dbftool::Args words(argv + 1, argv + argc);
    GlobalOptions options;
    try {
        // Global options are taken out first, wherever they stand, so the first remaining word is
        // the command. A bad option value exits with 2 before anything else runs.
        options = takeGlobalOptions(words);
    } catch (const dbftool::UsageError& error) {
        std::cerr << "dbftool: " << error.message << "\n" << kUsage;
        return dbftool::kUsage;
    }
    // No words at all is a usage error (status 2, help on standard error). A first word of --help
    // or -h asks for help (status 0, standard output).
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        std::fputs(kUsage, words.empty() ? stderr : stdout);
        return words.empty() ? dbftool::kUsage : dbftool::kOk;
    }
    apply(options);
    // The command's arguments are the words after its name, with the table among them.
    const dbftool::Args args(words.begin() + 1, words.end());
    for (const Command& command : kCommands) {
        if (words[0] != command.name) {
            continue;
        }
        // Found outside the try so that the engine error report can name the table.
        const std::string table = tableOf(args);
        try {
            if (command.writes && !table.empty()) {
                // Refused here rather than at the first file the command opens: the table
                // helper layer behind restructure and reindex reports a refused open as
                // one that failed, without saying why.
                storage::platform::requireSharedLocks(dbftool::fromUtf8(table));
            }
            // Usage and engine errors from the command are turned into statuses 2 and 3 here.
            // Other exceptions are not caught.
            return command.run(args);
        } catch (const dbftool::UsageError& error) {
            std::cerr << "dbftool " << command.name << ": " << error.message << "\n" << kUsage;
            return dbftool::kUsage;
        } catch (const storage::DbfError& error) {
            reportEngineError(error, command.name, table);
            return dbftool::kEngine;
        }
    }
    // Reached only when no entry of kCommands matches the first word.
    std::cerr << "dbftool: unknown command " << words[0] << "\n" << kUsage;
    return dbftool::kUsage;
}
