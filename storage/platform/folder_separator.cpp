/*
 * Makes a folder a prefix for a file name: "C:\DATA" becomes "C:\DATA\" on Windows.
 */
#include "storage/platform/folder_separator.h"

namespace storage::platform {

std::string asFolderPrefix(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += folderSeparator();
    }
    return folder;
}

}  // namespace storage::platform
