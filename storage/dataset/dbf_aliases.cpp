/*
 * Keeps one process-wide alias list behind a mutex, filled from the alias file the first time any
 * function needs it. dbfAliasFolder loads the list if it is not loaded yet and then searches it
 * without regard to case. addDbfAlias appends only names the list lacks. reloadDbfAliases empties
 * the list and clears the loaded flag, so the next lookup reads the file again. The default entry
 * is always put in first, so a file line with the same name is skipped.
 */
#include "storage/dataset/dbf_aliases.h"

#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "storage/platform/file_names.h"
#include "storage/platform/folder_separator.h"
#include "storage/platform/this_process.h"
#include "storage/platform/user_config_folder.h"
#include "storage/text/letter_case.h"

namespace storage {

namespace {

struct AliasList {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::pair<std::string, std::string>> entries;
};

AliasList& aliases() {
    static AliasList list;
    return list;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Reads the "Alias" section; the caller holds the mutex.
void load(AliasList& list) {
    // The flag is set before reading, so a missing file still counts as loaded: the stream fails,
    // the loop reads nothing, and only the default entry remains.
    list.loaded = true;
    list.entries.clear();
    list.entries.emplace_back(kDefaultDirectory, platform::programFolder());
    std::ifstream in(platform::osPath(dbfAliasFilePath()));
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            // "[ alias ]" trims to "alias" and matches. Without a ']', find gives npos, and npos -
            // 1 as the length takes the rest of the line.
            inSection =
                text::equalIgnoringCase(trimmed(line.substr(1, line.find(']') - 1)), "Alias");
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos) {
            continue;
        }
        const std::string name = trimmed(line.substr(0, equals));
        // Earlier entries win, so a later line repeating a name in any letter case is dropped.
        bool known = false;
        for (const auto& entry : list.entries) {
            known = known || text::equalIgnoringCase(entry.first, name);
        }
        if (!name.empty() && !known) {
            list.entries.emplace_back(name, trimmed(line.substr(equals + 1)));
        }
    }
}

}  // namespace

std::string dbfAliasFilePath() {
    const char separator = platform::folderSeparator();
    return platform::asFolderPrefix(platform::userConfigFolder()) + "waterdirectories" + separator +
           "dbf-aliases.ini";
}

std::optional<std::string> dbfAliasFolder(const std::string& name) {
    AliasList& list = aliases();
    std::lock_guard guard(list.mutex);
    if (!list.loaded) {
        load(list);
    }
    for (const auto& entry : list.entries) {
        if (text::equalIgnoringCase(entry.first, name)) {
            return entry.second;
        }
    }
    return std::nullopt;
}

// The lookup loads the list first, so a later first load cannot clear an alias added here.
void addDbfAlias(const std::string& name, const std::string& folder) {
    if (dbfAliasFolder(name)) {
        return;
    }
    AliasList& list = aliases();
    std::lock_guard guard(list.mutex);
    list.entries.emplace_back(name, folder);
}

void reloadDbfAliases() {
    AliasList& list = aliases();
    std::lock_guard guard(list.mutex);
    list.loaded = false;
    list.entries.clear();
}

// A name with no alias is taken as the folder itself.
std::string resolveDbfFolder(const std::string& databaseName) {
    return platform::asFolderPrefix(dbfAliasFolder(databaseName).value_or(databaseName));
}

}  // namespace storage
