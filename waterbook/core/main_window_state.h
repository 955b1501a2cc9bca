#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/settings_file.h"

// What waterbook's main window keeps between its handlers. The start-up sequence fills it
// (settings steps in startup_settings.h); the list, hand-off and import work on it.
namespace waterbook {

// The central database the table is built from.
struct CentralServer {
    std::string host;
    std::string catalogue;
};

// The values of "waterbook.ini" as the program uses them.
struct WaterbookSettings {
    std::string directoriesFolder;  // key SP, with a trailing separator unless empty
    std::string bvu;                // position of the last chosen administration
    std::string ovr;                // position of the last chosen division
    std::string sotr;               // name of the employee
};

// The work lists of the main window.
struct MainLists {
    std::vector<std::string> log;  // lines of the hidden log box Memo1

    void clear() { log.clear(); }
};

struct MainWindowState {
    std::string workingDirectory;  // without a trailing separator
    std::optional<toolkit::SettingsFile> settingsFile;
    WaterbookSettings settings;
    CentralServer centralServer;
    bool buildAllowed = false;  // started with "NEW"
    std::string siteText;       // shown in EVHU
    std::string listKind;
    MainLists lists;
};

}  // namespace waterbook
