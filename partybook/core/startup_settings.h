#pragma once

#include <optional>
#include <string>

// The first steps of the main window's start-up: the working directory, the settings file
// "partybook.ini" in it, and whether the directories folder holds INN.DBF.
//
//   SECTION  KEY   MEANING                                    WRITTEN AT CREATION / DEFAULT
//   PATH     SP    the directories folder                     the working directory
//   SAVE     BVU   position of the user's administration      "-1"
//   SAVE     OVR   position of the user's division            "-1"
//   SAVE     SOTR  employee name                              empty
//   EXIT     BR    filter state saved at exit (filter_state.h) empty
namespace partybook {

struct PartybookSettings {
    std::string SP;  // with a trailing separator unless empty
    std::string BVU;
    std::string OVR;
    std::string SOTR;
    std::string BR;
};

// The name of the settings file in the working directory.
std::string settingsPath(const std::string& workingDirectory);

// Creates "partybook.ini" when it is missing, then reads it. `workingDirectory` is the
// process's current directory without a trailing separator (toolkit::WorkingDirectory).
// A file that cannot be created is reported (ui().showError) and read as missing.
PartybookSettings readSettings(const std::string& workingDirectory);

// True when INN.DBF is in the directories folder, or may be built there (argument "NEW").
// Otherwise shows "Укажите в настройке путь к справочникам !!!" and gives false.
bool directoryTableReady(const PartybookSettings& settings,
                         const std::optional<std::string>& argument);

// The path of INN.DBF in the directories folder.
std::string innTablePath(const PartybookSettings& settings);

}  // namespace partybook
