#pragma once

#include <string>

#include "waterbook/core/command_line.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/core/main_window_state.h"

// The part of the main window's start-up that opens and prepares the tables, after the
// settings (startup_settings.h), in this order:
//   - the directories folder's locks checked (toolkit/core/folder_locks.h): where they do
//     not reach the file server, the user is told once, and each of the steps below that
//     would write (the import, an index built, the upgrade) is refused with its message
//     instead; a refused import, main index or upgrade stops the sequence;
//   - no "svogvr.dbf" in the directories folder and no "NEW": "Укажите в настройке путь к
//     справочникам !!!", stop;
//   - the import: no "svogvr.dbf" with "NEW": SVOGVR.DBF built from the central database
//     (directory_import.h); a failed import shows the server's message and that nothing
//     was written, and stops; so does a stopped one, silently. No table is left behind,
//     so the next start with "NEW" tries again;
//   - no "svogvr.mdx": tag IND (key ID) built;
//   - no "BVUOVR.mdx": tag KOD (key KOD) of BVUOVR.DBF built;
//   - the open: SVOGVR.DBF opened in slot 1 with tag IND;
//   - a table without field CUDA is restructured to the current field list (rows and tags
//     kept) and opened again;
//   - site text and list kind from the command line;
//   - the site completion: a bare site code completed from "VHU.tvf"; missing file:
//     reported, stop.
// A table file that cannot be read as a table (header overwritten, file cut short) is
// reported once, in Russian with the file's name, and stops the sequence; so does a table
// the open could not open ("DB03").
// Engine errors that the table layer lets through (BVUOVR.DBF missing when its tag is
// built, a damaged file) are shown and stop the sequence.
namespace waterbook {

inline constexpr const char* kSeasSiteText = "00  Моря и океаны";  // UTF-8

enum class TableStepsResult {
    Stopped,  // a step stopped the sequence
    Refresh,  // the list is to be filled (the command line named a site)
    Done,     // nothing to fill (empty site text, the seas, or list kind "50")
};

// The whole part; `commandLine` is the program's first argument, parsed; `progress` follows
// the import.
TableStepsResult runTableSteps(MainWindowState& state, const CommandLine& commandLine,
                               const ImportProgress& progress = {});

}  // namespace waterbook
