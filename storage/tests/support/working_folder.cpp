/*
 * Switches the process's working folder for an object's lifetime, then restores the previous one.
 */
#include "working_folder.h"

#include <system_error>

namespace storagetest {

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace storagetest
