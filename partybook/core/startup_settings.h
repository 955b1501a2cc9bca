#pragma once

#include <optional>
#include <string>

#include "toolkit/core/directory_settings.h"

// The first steps of the main window's start-up: the working directory, the settings file
// "partybook.ini" in it, and whether the directories folder holds INN.DBF. The file holds
// the keys both programs share (directory_settings.h, "-1" for no administration or
// division chosen) and one of its own:
//
//   SECTION  KEY   MEANING                                      WRITTEN AT CREATION / DEFAULT
//   EXIT     BR    filter state saved at exit (filter_state.h)  empty
namespace partybook {

struct PartybookSettings {
    toolkit::DirectorySettings shared;
    std::string filterAtExit;  // BR
};

// The name of the settings file in the working directory.
std::string settingsPath(const std::string& workingDirectory);

// Creates "partybook.ini" when it is missing, then reads it. `workingDirectory` is the
// process's current directory without a trailing separator (toolkit::workingDirectory).
// A file that cannot be created is reported (ui().showError) and read as missing.
PartybookSettings readSettings(const std::string& workingDirectory);

// True when INN.DBF is in the directories folder, or may be built there (argument "NEW").
// Otherwise shows "Укажите в настройке путь к справочникам !!!" and gives false.
bool directoryTableReady(const PartybookSettings& settings,
                         const std::optional<std::string>& argument);

// The path of INN.DBF in the directories folder.
std::string innTablePath(const PartybookSettings& settings);

}  // namespace partybook
