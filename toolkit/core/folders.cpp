#include "toolkit/core/folders.h"

#include <filesystem>

#include "storage/platform/folder_separator.h"
#include "storage/text/code_page.h"

namespace toolkit {

std::string workingDirectory() {
    std::string folder = storage::text::utf8ToCp1251(std::filesystem::current_path().string());
    if (!folder.empty() && folder.back() == kDirectorySeparator) {
        folder.pop_back();
    }
    return folder;
}

std::string withTrailingSeparator(std::string folder) {
    // "C:\DATA\" on Windows stays as it is: either separator ends a folder there
    return storage::platform::asFolderPrefix(std::move(folder));
}

}  // namespace toolkit
