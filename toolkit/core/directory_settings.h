#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/settings_file.h"

// The keys both programs keep in their settings file, and the values they start with:
//
//   SECTION  KEY   MEANING                                    FIRST-RUN VALUE AND DEFAULT
//   PATH     SP    the directories folder                     the working directory
//   SAVE     BVU   position of the user's administration      the program's "none chosen"
//   SAVE     OVR   position of the user's division            the program's "none chosen"
//   SAVE     SOTR  the employee's name                        empty
namespace toolkit {

struct DirectorySettings {
    std::string directoriesFolder;  // SP, with a trailing separator unless empty
    std::string administration;     // BVU
    std::string division;           // OVR
    std::string employee;           // SOTR
};

// The entries a new settings file starts with; `noneChosen` is the position of BVU and OVR.
std::vector<SettingsEntry> directorySettingsEntries(const std::string& workingDirectory,
                                                    std::string_view noneChosen);

// The four keys as the file holds them now, the defaults where a key is missing.
DirectorySettings readDirectorySettings(const SettingsFile& file,
                                        const std::string& workingDirectory,
                                        std::string_view noneChosen);

}  // namespace toolkit
