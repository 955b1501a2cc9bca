/*
 * The file is checked first, then its folder, so the result is empty exactly when folder plus name
 * exists.
 */
#include "toolkit/core/missing_file_text.h"

#include <filesystem>

#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"

namespace toolkit {

std::string missingFileText(const std::string& folder, const std::string& fileName) {
    if (storage::platform::exists(folder + fileName)) {
        return "";
    }
    const std::string shownFolder = folder.empty() ? std::string(".") : folder;
    // An empty folder skips the folder test, and a directory check that fails counts as a missing
    // folder.
    std::error_code ignored;
    if (!folder.empty() &&
        !std::filesystem::is_directory(storage::platform::osPath(folder), ignored)) {
        return cp1251("Папка не найдена: ") + shownFolder;
    }
    return cp1251("В папке ") + shownFolder + cp1251(" нет файла ") + fileName;
}

}  // namespace toolkit
