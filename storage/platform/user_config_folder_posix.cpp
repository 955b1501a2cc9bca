/*
 * Picks the settings folder from XDG_CONFIG_HOME or HOME in the environment and converts it from
 * UTF-8 to Windows-1251.
 */
#include "storage/platform/user_config_folder.h"

#include <cstdlib>

#include "storage/text/code_page.h"

namespace storage::platform {

std::string userConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME, such as "rel/conf", falls through to HOME.
    if (config != nullptr && config[0] == '/') {
        return text::utf8ToCp1251(config);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return text::utf8ToCp1251(std::string(home) + "/.config");
}

}  // namespace storage::platform
