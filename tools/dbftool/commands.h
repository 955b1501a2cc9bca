#pragma once

#include <string>
#include <vector>

// The commands of dbftool. Each takes the words after the command name and returns the
// exit status; engine errors travel as storage::DbfError, usage errors as UsageError.
namespace dbftool {

// kProblem: check found a problem.
enum ExitStatus { kOk = 0, kProblem = 1, kUsage = 2, kEngine = 3 };

struct UsageError {
    std::string message;
};

using Args = std::vector<std::string>;

int runInfo(const Args& args);
int runCreate(const Args& args);
int runAppend(const Args& args);
int runDump(const Args& args);
int runDelete(const Args& args);
int runRecall(const Args& args);
int runPack(const Args& args);
int runZap(const Args& args);
int runIndex(const Args& args);
int runDropTag(const Args& args);
int runSeek(const Args& args);
int runCheck(const Args& args);
// Through the directory programs' table helper layer.
int runRestructure(const Args& args);
int runReindex(const Args& args);

// Record numbers given on the command line (UsageError for anything else).
std::vector<std::int32_t> recordNumbers(const Args& words);

}  // namespace dbftool
