#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Builds SVOGVR.DBF of the directories folder from the central database: every water
// object of the import query, then the fifteen seas and oceans. The table is built in a
// folder of its own and put into place only when it is complete, so that an import that
// fails leaves nothing a later start could take for the directory.
//
// States of the files (F is a new work folder ".svogvr_import_XXXXXXXX" in the directories
// folder, toolkit/core/import_work_folder.h):
//   1  F created; no "svogvr.dbf" in the directories folder (the caller checked)
//   2  F/SVOGVR.DBF and its index F/SVOGVR.mdx created with tag IND (key ID), opened in
//      slot 1, filled row by row with the index maintained, the seas added, slot 1 closed
//   3  F/SVOGVR.mdx renamed over the folder's index (a stale "svogvr.mdx" is replaced
//      atomically)
//   4  F/SVOGVR.DBF renamed into the folder: from here on the directory exists, complete
//   5  F removed
// A failure or a stop in states 1 to 3 removes F and leaves no table in the folder, so the
// next start with "NEW" imports again. A crash may leave F behind; nothing reads it, and
// the next import removes it.
namespace waterbook {

// Called with the count of rows appended so far (every few hundred rows and at the end of
// the query rows); false stops the import, which then counts as stopped, not failed.
using ImportProgress = std::function<bool(std::int64_t rowsSoFar)>;

enum class ImportResult { Done, Failed, Stopped };

struct ImportOutcome {
    ImportResult result = ImportResult::Failed;
    std::int64_t rows = 0;  // rows of the query appended (the seas not counted)
    std::string message;    // when failed: the server's or engine's message, Windows-1251
};

// `folder` is the directories folder with its trailing separator (or empty). The log line
// "SVOGVR.DBF, всего N записей" (N the query rows) is added to `log` when the import is done.
ImportOutcome importDirectory(const std::string& folder, const std::string& connectionString,
                              const ImportProgress& progress, std::vector<std::string>& log);

// The text shown after a failed import, below the server's or engine's message.
std::string nothingWrittenText();

}  // namespace waterbook
