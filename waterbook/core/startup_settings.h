#pragma once

#include <string>

#include "toolkit/core/settings_file.h"
#include "waterbook/core/main_window_state.h"

// The first steps of the main window's start-up, which settle the folders and settings:
//   1  working directory := the current directory without a trailing separator
//   2  "waterbook.ini" created there when missing: SP = working directory, BVU = "0",
//      OVR = "0", SOTR empty
//   3  SP, BVU, OVR, SOTR read (defaults: working directory, "0", "0", empty); a
//      non-empty SP gets a trailing separator: the directories folder
//   4  the central server's host (a value of the installation) and catalogue "TRP"
//   5  the process-wide decimal separator := "."
//   6  the work lists emptied
// The steps that open the tables follow (start-up over the directory tables).
namespace waterbook {

// The central server's host name of this installation, and the catalogue of the central
// database of water objects.
inline constexpr const char* kCentralServerHost = "TRPSERVER";
inline constexpr const char* kCentralCatalogue = "TRP";

// Step 2: the settings file of the working directory, created with its first-run values
// when missing. A file that cannot be created is reported (ui().showError) and read as
// missing.
toolkit::SettingsFile OpenSettingsFile(const std::string& workingDirectory);

// Step 3.
WaterbookSettings ReadSettings(const toolkit::SettingsFile& file,
                               const std::string& workingDirectory);

// Step 4.
CentralServer CentralServerOfInstallation();

// Steps 1 to 6 on the window's state; the command-line part of the state is left as it is.
void RunSettingsSteps(MainWindowState& state);

}  // namespace waterbook
