/*
 * Runs the settings part of the start-up on a MainWindowState, in a fixed order. The working
 * directory comes first, since the settings file path is built from it. The file is then opened or
 * created, and its settings are read. The lock wait is installed from the same file. The central
 * server, the decimal separator and the log list are set last.
 */
#include "waterbook/core/startup_settings.h"

#include "toolkit/core/decimal_separator.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/lock_wait.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

// The position of BVU and OVR before the user has chosen an office.
constexpr std::string_view kNoneChosen = "0";

}  // namespace

toolkit::SettingsFile openSettingsFile(const std::string& workingDirectory) {
    toolkit::SettingsFile file(workingDirectory + toolkit::kDirectorySeparator + kSettingsFile);
    toolkit::createSettingsOrReport(
        file, toolkit::directorySettingsEntries(workingDirectory, kNoneChosen));
    return file;
}

toolkit::DirectorySettings readSettings(const toolkit::SettingsFile& file,
                                        const std::string& workingDirectory) {
    return toolkit::readDirectorySettings(file, workingDirectory, kNoneChosen);
}

CentralServer centralServerOfInstallation() {
    return {kCentralServerHost, kCentralCatalogue};
}

void runSettingsSteps(MainWindowState& state) {
    state.workingDirectory = toolkit::workingDirectory();
    // The settings file must exist in the state before readSettings and installLockWait, both of
    // which read from it.
    state.settingsFile.emplace(openSettingsFile(state.workingDirectory));
    state.settings = readSettings(*state.settingsFile, state.workingDirectory);
    toolkit::installLockWait(*state.settingsFile);
    state.centralServer = centralServerOfInstallation();
    toolkit::setDecimalSeparator('.');
    // Only the log is cleared, so the site text and list kind of the command line survive.
    state.lists.clear();
}

}  // namespace waterbook
