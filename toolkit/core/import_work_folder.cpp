#include "toolkit/core/import_work_folder.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "storage/platform/file_names.h"
#include "storage/platform/platform_errors.h"
#include "storage/text/code_page.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/table_names.h"

namespace toolkit {
namespace {

constexpr int kNameTries = 100;
constexpr int kClaimTries = 200;  // another import's check holds the byte for a moment only
constexpr std::chrono::milliseconds kClaimPause{5};
constexpr char kOwnerFile[] = "import.lck";
constexpr char kKeptIndex[] = "replaced.mdx";  // the index a move in place replaces
constexpr char kClaimed = '1';

std::string randomSuffix(std::mt19937& random) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kDigits) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += kDigits[pick(random)];
    }
    return suffix;
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(storage::platform::osPath(folder), ignored);
}

// Whether the work folder's owner has gone: its byte written and its lock free.
bool abandoned(const std::string& folder) {
    try {
        storage::platform::OsFile owner =
            storage::platform::OsFile::openExisting(folder + kOwnerFile, true);
        if (!owner.tryLock(0, 1, storage::platform::LockKind::Write)) {
            return false;
        }
        char mark = 0;
        return owner.readAt(0, &mark, 1) == 1 && mark == kClaimed;
    } catch (const storage::DbfError&) {
        return false;  // no owner file yet, or one that cannot be read: left alone
    }
}

}  // namespace

ImportWorkFolder::ImportWorkFolder(const std::string& directoriesFolder, const std::string& prefix)
    : directoriesFolder_(directoriesFolder) {
    removeAbandonedWorkFolders(directoriesFolder, prefix);
    std::mt19937 random{std::random_device{}()};
    std::error_code error;
    for (int i = 0; i < kNameTries && path_.empty(); ++i) {
        const std::string candidate = directoriesFolder + prefix + randomSuffix(random);
        if (std::filesystem::create_directory(storage::platform::osPath(candidate), error)) {
            path_ = candidate + kDirectorySeparator;
        } else if (error) {
            storage::platform::raiseOsError(storage::platform::OsOperation::Create,
                                            storage::platform::kCouldNotCreate, candidate,
                                            error.value());
        }
    }
    if (path_.empty()) {
        storage::raiseFileError(storage::DbfErrorKind::Io, storage::platform::kCouldNotCreate,
                                directoriesFolder + prefix);
    }
    try {
        claim();
    } catch (...) {
        removeFolder(path_);
        throw;
    }
}

void ImportWorkFolder::claim() {
    owner_ = storage::platform::OsFile::create(path_ + kOwnerFile);
    for (int i = 0; !owner_.tryLock(0, 1, storage::platform::LockKind::Write); ++i) {
        if (i == kClaimTries) {
            storage::raiseFileError(storage::DbfErrorKind::LockConflict,
                                    storage::platform::kCannotLock, path_ + kOwnerFile);
        }
        std::this_thread::sleep_for(kClaimPause);
    }
    owner_.writeAt(0, &kClaimed, 1);
}

ImportWorkFolder::~ImportWorkFolder() {
    // Everything but the owner file goes while the claim holds; then the claim, then the
    // rest (a share may keep a file that is open from going). A process that dies in
    // between leaves a claimed byte without its lock: the next import removes the folder.
    std::error_code error;
    std::vector<std::filesystem::path> work;
    for (std::filesystem::directory_iterator entries(storage::platform::osPath(path_), error);
         !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (entries->path().filename() != kOwnerFile) {
            work.push_back(entries->path());
        }
    }
    for (const std::filesystem::path& entry : work) {
        std::filesystem::remove_all(entry, error);
    }
    owner_.close();
    removeFolder(path_);
}

void ImportWorkFolder::moveInPlace(const std::string& tableName) const {
    namespace fs = storage::platform;
    const std::string table = directoriesFolder_ + tableName;
    const std::string newTable = path_ + tableName;
    const std::string newIndex = indexFileName(newTable);
    // the index there before, of whatever letter case: the new one takes its name
    const std::optional<std::string> oldIndex = fs::findExisting(indexFileName(table));
    const std::string index = oldIndex ? *oldIndex : indexFileName(table);
    const std::string keptIndex = path_ + kKeptIndex;
    if (oldIndex) {
        fs::renameFile(*oldIndex, keptIndex);  // refused: nothing has changed
    }
    try {
        fs::renameFile(newIndex, index);
        fs::renameFile(newTable, table);
    } catch (const storage::DbfError&) {
        // the folder as it was: the new index out (when it got in), the old one back
        try {
            if (fs::exists(index) && !fs::exists(newIndex)) {
                fs::renameFile(index, newIndex);
            }
            if (oldIndex) {
                fs::renameFile(keptIndex, *oldIndex);
            }
        } catch (const storage::DbfError&) {
            // a table whose index could not come back gets it built at the next start
        }
        throw;
    }
    if (oldIndex) {
        try {
            fs::removeFile(keptIndex);
        } catch (const storage::DbfError&) {
            // it goes with the work folder
        }
    }
}

void removeAbandonedWorkFolders(const std::string& directoriesFolder, const std::string& prefix) {
    const std::string folder = storage::platform::osPath(directoriesFolder);
    const std::string utf8Prefix = storage::text::cp1251ToUtf8(prefix);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::error_code kindError;
        if (name.size() <= utf8Prefix.size() ||
            name.compare(0, utf8Prefix.size(), utf8Prefix) != 0 ||
            !entries->is_directory(kindError)) {
            continue;
        }
        const std::string work =
            directoriesFolder + storage::text::utf8ToCp1251(name) + kDirectorySeparator;
        if (abandoned(work)) {
            removeFolder(work);
        }
    }
}

}  // namespace toolkit
