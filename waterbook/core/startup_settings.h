#pragma once

#include <string>

#include "toolkit/core/settings_file.h"
#include "waterbook/core/main_window_state.h"

// The first part of the main window's start-up, which settles the folders and settings: the
// working directory is the current directory without a trailing separator; "waterbook.ini"
// is created there when missing and read (the shared keys of directory_settings.h, "0" for
// no administration or division chosen); the wait for another workstation's lock takes the
// file's patience (toolkit/core/lock_wait.h); the central server is the installation's; the
// process-wide decimal separator becomes "."; the work lists are emptied. The part that
// opens the tables follows (startup_tables.h).
namespace waterbook {

// The central server's host name of this installation, and the catalogue of the central
// database of water objects.
inline constexpr const char* kCentralServerHost = "TRPSERVER";
inline constexpr const char* kCentralCatalogue = "TRP";

// The settings file of the working directory, created with its first-run values when
// missing. A file that cannot be created is reported (ui().showError) and read as missing.
toolkit::SettingsFile openSettingsFile(const std::string& workingDirectory);

// The settings as the file holds them now.
toolkit::DirectorySettings readSettings(const toolkit::SettingsFile& file,
                                        const std::string& workingDirectory);

// The central database of this installation.
CentralServer centralServerOfInstallation();

// The whole first part on the window's state; the command-line part of the state is left as
// it is.
void runSettingsSteps(MainWindowState& state);

}  // namespace waterbook
