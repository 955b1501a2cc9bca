#include "storage/platform/mapped_copy.h"

#include <cstring>

namespace storage::platform {

// Windows refuses to cut a file shorter while any process maps it (SetEndOfFile fails with
// ERROR_USER_MAPPED_FILE), so the pages of a view never vanish under a copy, and views are
// made of files on local drives only (file_mapping_windows.cpp): the copy is a plain one.
bool copyMapped(void* to, const void* from, std::size_t length, const void*, std::size_t) noexcept {
    std::memcpy(to, from, length);
    return true;
}

}  // namespace storage::platform
