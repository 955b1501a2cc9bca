/*
 * Gives the backslash as the separator of joined paths on Windows.
 */
#include "storage/platform/folder_separator.h"

namespace storage::platform {

char folderSeparator() {
    return '\\';
}

}  // namespace storage::platform
