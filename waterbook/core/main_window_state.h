#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/directory_settings.h"
#include "toolkit/core/settings_file.h"

// What waterbook's main window keeps between its handlers. The start-up sequence fills it
// (settings steps in startup_settings.h); the list, hand-off and import work on it.
namespace waterbook {

// The central database the table is built from.
struct CentralServer {
    std::string host;
    std::string catalogue;
};

// The work lists of the main window.
struct MainLists {
    std::vector<std::string> log;  // lines of the hidden log box Memo1

    void clear() { log.clear(); }
};

struct MainWindowState {
    std::string workingDirectory;  // without a trailing separator
    std::optional<toolkit::SettingsFile> settingsFile;
    toolkit::DirectorySettings settings;
    CentralServer centralServer;
    bool buildAllowed = false;  // started with "NEW"
    std::string siteText;       // shown in EVHU
    std::string listKind;
    MainLists lists;
};

}  // namespace waterbook
