/*
 * Answers the process queries from getcwd, the /proc/self/exe link and getpid, and converts the
 * paths from UTF-8 to Windows-1251.
 */
#include "storage/platform/this_process.h"

#include <unistd.h>

#include <climits>

#include "storage/text/code_page.h"

namespace storage::platform {

std::string currentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return {};
    }
    std::string folder = text::utf8ToCp1251(buffer);
    // "/srv" becomes "/srv/", while the root "/" stays as it is.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string programFolder() {
    char buffer[PATH_MAX];
    // readlink does not end the text with a null, so only the first got bytes are used.
    const ssize_t got = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (got <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<std::size_t>(got));
    // The part before the last slash: "/opt/app/tool" gives "/opt/app".
    return text::utf8ToCp1251(path.substr(0, path.find_last_of('/')));
}

std::uint64_t processId() {
    return static_cast<std::uint64_t>(::getpid());
}

}  // namespace storage::platform
