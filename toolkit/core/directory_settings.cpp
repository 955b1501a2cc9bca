/*
 * Gives the four PATH and SAVE keys their first-run values and reads them back from a settings
 * file. Each missing key falls back to the same default that a new file starts with.
 */
#include "toolkit/core/directory_settings.h"

#include "toolkit/core/folders.h"

namespace toolkit {

std::vector<SettingsEntry> directorySettingsEntries(const std::string& workingDirectory,
                                                    std::string_view noneChosen) {
    return {{"PATH", "SP", workingDirectory},
            {"SAVE", "BVU", std::string(noneChosen)},
            {"SAVE", "OVR", std::string(noneChosen)},
            {"SAVE", "SOTR", ""}};
}

DirectorySettings readDirectorySettings(const SettingsFile& file,
                                        const std::string& workingDirectory,
                                        std::string_view noneChosen) {
    DirectorySettings settings;
    // Only the folder gets a trailing separator, so a stored path without one still yields a
    // prefix that a table name can follow.
    settings.directoriesFolder = withTrailingSeparator(file.read("PATH", "SP", workingDirectory));
    settings.administration = file.read("SAVE", "BVU", noneChosen);
    settings.division = file.read("SAVE", "OVR", noneChosen);
    settings.employee = file.read("SAVE", "SOTR", "");
    return settings;
}

}  // namespace toolkit
