/*
 * Gives the spreadsheet import a work folder with a random name under the directories folder. The
 * constructor tries names until one can be created. moveInPlace carries the finished files out of
 * it, and the destructor deletes what is left.
 */
#include "partybook/core/import_folder.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/table_names.h"

namespace partybook {
namespace {

constexpr int kNameTries = 100;

std::string randomSuffix(std::mt19937& random) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The range ends at the size minus 2 to leave out the string's terminating null, giving
    // indices 0 to 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kDigits) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += kDigits[pick(random)];
    }
    return suffix;
}

}  // namespace

ImportFolder::ImportFolder(const std::string& directoriesFolder)
    : directoriesFolder_(directoriesFolder) {
    std::mt19937 random{std::random_device{}()};
    std::error_code error;
    for (int i = 0; i < kNameTries; ++i) {
        // The folder name is appended directly, so directoriesFolder must end in a separator or be
        // empty.
        const std::string candidate = directoriesFolder + "INN-import-" + randomSuffix(random);
        // A name that already exists as a folder gives false without an error, so the loop tries
        // another name; an error raises at once.
        if (std::filesystem::create_directory(storage::platform::osPath(candidate), error)) {
            path_ = candidate + toolkit::kDirectorySeparator;
            return;
        }
        if (error) {
            storage::platform::raiseOsError("Could not create file %s", candidate, error.value());
        }
    }
    // Reached only when every one of the kNameTries names was already taken.
    storage::platform::raiseOsError("Could not create file %s", directoriesFolder + "INN-import-",
                                    EEXIST);
}

ImportFolder::~ImportFolder() {
    std::error_code ignored;
    // The error_code overload does not throw, so the destructor stays free of exceptions.
    std::filesystem::remove_all(storage::platform::osPath(path_), ignored);
}

void ImportFolder::moveInPlace(const std::string& tableName) const {
    const std::string table = directoriesFolder_ + tableName;
    const std::string index = toolkit::IndexFileName(table);
    storage::platform::removeFile(index);  // a stale index of another letter case
    storage::platform::renameFile(toolkit::IndexFileName(path_ + tableName), index);
    storage::platform::renameFile(path_ + tableName, table);
}

}  // namespace partybook
