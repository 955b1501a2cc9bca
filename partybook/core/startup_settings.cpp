/*
 * Gets the main window's start-up going. readSettings makes sure "partybook.ini" exists in the
 * working directory, with the shared directory keys plus EXIT/BR, and then reads it back into
 * PartybookSettings. innTablePath and directoryTableReady then use its directories folder to
 * decide whether start-up may go on.
 */
#include "partybook/core/startup_settings.h"

#include "partybook/core/filter_state.h"
#include "partybook/core/water_user.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/settings_file.h"
#include "toolkit/core/show_info.h"

namespace partybook {
namespace {

// The position of BVU and OVR before the user has chosen an office.
constexpr std::string_view kNoneChosen = "-1";

}  // namespace

std::string settingsPath(const std::string& workingDirectory) {
    return workingDirectory + toolkit::kDirectorySeparator + "partybook.ini";
}

// The file is created before it is read, so on a first start every key is written with its default
// and the reads below find it; BR starts empty.
PartybookSettings readSettings(const std::string& workingDirectory) {
    toolkit::SettingsFile file(settingsPath(workingDirectory));
    std::vector<toolkit::SettingsEntry> entries =
        toolkit::directorySettingsEntries(workingDirectory, kNoneChosen);
    entries.push_back({"EXIT", "BR", ""});
    toolkit::createSettingsOrReport(file, entries);
    PartybookSettings settings;
    settings.shared = toolkit::readDirectorySettings(file, workingDirectory, kNoneChosen);
    settings.filterAtExit = file.read("EXIT", "BR", "");
    return settings;
}

// This is a plain concatenation, so the folder must carry its own trailing separator; an empty
// folder gives "INN.DBF" in the current directory.
std::string innTablePath(const PartybookSettings& settings) {
    return settings.shared.directoriesFolder + std::string(kInnTable);
}

bool directoryTableReady(const PartybookSettings& settings,
                         const std::optional<std::string>& argument) {
    // An absent argument compares unequal to kNewArgument, so without "NEW" only an existing
    // INN.DBF lets start-up go on.
    if (storage::platform::exists(innTablePath(settings)) || argument == kNewArgument) {
        return true;
    }
    toolkit::ShowInfo(toolkit::cp1251("Укажите в настройке путь к справочникам !!!"));
    return false;
}

}  // namespace partybook
