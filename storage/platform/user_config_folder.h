#pragma once

#include <string>

// Where the engine's optional configuration files of the user live (the alias file of
// storage/dataset/dbf_aliases.h).
namespace storage::platform {

// The user's folder of application settings, Windows-1251, without a separator at the end;
// empty when the system cannot tell:
//   - Windows: %APPDATA% when set (Windows sets it to the roaming application-data folder;
//     like $XDG_CONFIG_HOME it may point elsewhere), otherwise that folder as the shell
//     knows it (FOLDERID_RoamingAppData);
//   - elsewhere: $XDG_CONFIG_HOME when it holds an absolute path, otherwise ~/.config.
std::string userConfigFolder();

}  // namespace storage::platform
