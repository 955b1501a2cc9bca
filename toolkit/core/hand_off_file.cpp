#include "toolkit/core/hand_off_file.h"

#include <optional>
#include <utility>

#include "storage/platform/engine_error.h"
#include "storage/platform/os_file.h"
#include "storage/platform/platform_errors.h"

namespace toolkit {
namespace {

namespace platform = storage::platform;

// Work files tried before the write gives up: more programs writing a hand-off into one
// folder at the same moment than any office runs.
constexpr unsigned kWorkFiles = 16;

// Whether the existing work file `path` is held by no process (a writer killed before its
// rename); it is then removed. False while another writer holds it, or when it is gone.
bool removedAbandoned(const std::string& path) {
    try {
        platform::OsFile file = platform::OsFile::openExisting(path, true);
        if (!file.tryClaimOpenMode(platform::OpenShare::Exclusive)) {
            return false;
        }
        file.close();
        platform::removeFile(path);
        return true;
    } catch (const storage::DbfError&) {
        return false;  // gone meanwhile, or held where opens are refused while held (Windows)
    }
}

// A new work file of `path`, claimed by this process: the first free name, after removing an
// abandoned file of that name.
std::pair<std::string, platform::OsFile> claimWorkFile(const std::string& path) {
    for (unsigned number = 0; number < kWorkFiles; ++number) {
        const std::string work = handOffWorkFile(path, number);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (std::optional<platform::OsFile> file = platform::OsFile::createClaimed(work)) {
                return {work, std::move(*file)};
            }
            if (!removedAbandoned(work)) {
                break;  // another writer's: the next name
            }
        }
    }
    const std::string first = handOffWorkFile(path, 0);
    storage::DbfErrorContext context;
    context.file = first;
    throw storage::DbfError(storage::DbfErrorKind::LockConflict,
                            storage::formatMessage(platform::kCouldNotCreate, {first}), context);
}

}  // namespace

std::string handOffWorkFile(const std::string& path, unsigned number) {
    return number == 0 ? path + ".new" : path + "." + std::to_string(number) + ".new";
}

void writeHandOffFile(const std::string& path, std::string_view bytes) {
    auto [work, file] = claimWorkFile(path);
    try {
        file.writeAt(0, bytes.data(), bytes.size());
        file.flush();
        file.closeChecked();
        platform::renameFile(work, path);
    } catch (const storage::DbfError&) {
        file.close();
        try {
            platform::removeFile(work);
        } catch (const storage::DbfError&) {
            // left for the next write, which removes an abandoned work file
        }
        throw;
    }
}

}  // namespace toolkit
