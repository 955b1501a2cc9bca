#pragma once

#include <optional>
#include <string>

// Folder aliases of the datasets: names that stand for a folder in `DatabaseName`.
//
// The list is read once per process from the alias file, section "Alias", lines
// name=folder: "waterdirectories/dbf-aliases.ini" in the user's folder of application
// settings (platform/user_config_folder.h):
//     $XDG_CONFIG_HOME/waterdirectories/dbf-aliases.ini (or under ~/.config)
//     %APPDATA%\waterdirectories\dbf-aliases.ini on Windows
// A missing file gives an empty list. The entry "Default Directory" is always there and
// stands for the folder of the running program.
namespace storage {

inline constexpr const char* kDefaultDirectory = "Default Directory";

// Where the alias file is looked for.
std::string dbfAliasFilePath();

// The folder of an alias (names compared without regard to case); nothing when the list
// has no such name.
std::optional<std::string> dbfAliasFolder(const std::string& name);

// Adds name=folder unless the list has that name already.
void addDbfAlias(const std::string& name, const std::string& folder);

// Forgets the list, so that the next lookup reads the file again (tests).
void reloadDbfAliases();

// The folder of a `DatabaseName` value, with a trailing separator unless empty (the
// current directory): the system's own separator when the value ends without one.
std::string resolveDbfFolder(const std::string& databaseName);

}  // namespace storage
