#pragma once

#include <string>

#include "waterbook/core/command_line.h"
#include "waterbook/core/directory_import.h"
#include "waterbook/core/main_window_state.h"

// The steps of the main window's start-up that open and prepare the tables, after the
// settings steps (startup_settings.h):
//   7   no "svogvr.dbf" in the directories folder and no "NEW": "Укажите в настройке путь к
//       справочникам !!!", stop
//   8   no "svogvr.dbf" with "NEW": SVOGVR.DBF built from the central database
//       (directory_import.h); a failed import shows the server's message and that nothing
//       was written, and stops; so does a stopped one, silently. No table is left behind,
//       so the next start with "NEW" tries again
//   9   no "svogvr.mdx": tag IND (key ID) built
//   10  no "BVUOVR.mdx": tag KOD (key KOD) of BVUOVR.DBF built
//   11  SVOGVR.DBF opened in slot 1 with tag IND
//   12  a table without field CUDA is restructured to the current field list (rows and tags
//       kept) and opened again
//   13  site text and list kind from the command line
//   14  a bare site code completed from "VHU.tvf"; missing file: reported, stop
// A table file that cannot be read as a table (header overwritten, file cut short) is
// reported once, in Russian with the file's name, and stops the sequence; so does a table
// that step 11 could not open ("DB03").
// Engine errors that the table layer lets through (BVUOVR.DBF missing at step 10, a damaged
// file) are shown and stop the sequence.
namespace waterbook {

inline constexpr const char* kSeasSiteText = "00  Моря и океаны";  // UTF-8

enum class TableStepsResult {
    Stopped,  // a step stopped the sequence
    Refresh,  // the list is to be filled (step 14)
    Done,     // nothing to fill (empty site text, the seas, or list kind "50")
};

// Steps 7 to 14; `commandLine` is the program's first argument, parsed; `progress` follows
// the import of step 8.
TableStepsResult RunTableSteps(MainWindowState& state, const CommandLine& commandLine,
                               const ImportProgress& progress = {});

}  // namespace waterbook
