#include "partybook/core/startup_settings.h"

#include "partybook/core/filter_state.h"
#include "partybook/core/water_user.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/settings_file.h"
#include "toolkit/core/show_info.h"

namespace partybook {

std::string settingsPath(const std::string& workingDirectory) {
    return workingDirectory + toolkit::kDirectorySeparator + "partybook.ini";
}

PartybookSettings readSettings(const std::string& workingDirectory) {
    toolkit::SettingsFile file(settingsPath(workingDirectory));
    toolkit::CreateSettingsOrReport(file, {{"PATH", "SP", workingDirectory},
                                           {"SAVE", "BVU", "-1"},
                                           {"SAVE", "OVR", "-1"},
                                           {"SAVE", "SOTR", ""},
                                           {"EXIT", "BR", ""}});
    PartybookSettings settings;
    settings.SP = file.read("PATH", "SP", workingDirectory);
    settings.BVU = file.read("SAVE", "BVU", "-1");
    settings.OVR = file.read("SAVE", "OVR", "-1");
    settings.SOTR = file.read("SAVE", "SOTR", "");
    settings.BR = file.read("EXIT", "BR", "");
    settings.SP = toolkit::WithTrailingSeparator(settings.SP);
    return settings;
}

std::string innTablePath(const PartybookSettings& settings) {
    return settings.SP + std::string(kInnTable);
}

bool directoryTableReady(const PartybookSettings& settings,
                         const std::optional<std::string>& argument) {
    if (storage::platform::exists(innTablePath(settings)) || argument == kNewArgument) {
        return true;
    }
    toolkit::ShowInfo(toolkit::cp1251("Укажите в настройке путь к справочникам !!!"));
    return false;
}

}  // namespace partybook
