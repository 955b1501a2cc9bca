#include "waterbook/core/startup_settings.h"

#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/folders.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {

toolkit::SettingsFile OpenSettingsFile(const std::string& workingDirectory) {
    toolkit::SettingsFile file(workingDirectory + toolkit::kDirectorySeparator + kSettingsFile);
    toolkit::CreateSettingsOrReport(file, {{"PATH", "SP", workingDirectory},
                                           {"SAVE", "BVU", "0"},
                                           {"SAVE", "OVR", "0"},
                                           {"SAVE", "SOTR", ""}});
    return file;
}

WaterbookSettings ReadSettings(const toolkit::SettingsFile& file,
                               const std::string& workingDirectory) {
    WaterbookSettings settings;
    settings.directoriesFolder =
        toolkit::WithTrailingSeparator(file.read("PATH", "SP", workingDirectory));
    settings.bvu = file.read("SAVE", "BVU", "0");
    settings.ovr = file.read("SAVE", "OVR", "0");
    settings.sotr = file.read("SAVE", "SOTR", "");
    return settings;
}

CentralServer CentralServerOfInstallation() {
    return {kCentralServerHost, kCentralCatalogue};
}

void RunSettingsSteps(MainWindowState& state) {
    state.workingDirectory = toolkit::WorkingDirectory();
    state.settingsFile.emplace(OpenSettingsFile(state.workingDirectory));
    state.settings = ReadSettings(*state.settingsFile, state.workingDirectory);
    state.centralServer = CentralServerOfInstallation();
    toolkit::SetDecimalSeparator('.');
    state.lists.clear();
}

}  // namespace waterbook
