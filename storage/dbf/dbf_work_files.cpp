#include "storage/dbf/dbf_work_files.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_path.h"
#include "storage/platform/local_time.h"
#include "storage/text/letter_case.h"

namespace storage {

namespace {

constexpr std::string_view kPrefix = "_pk";
// Bytes 4-19 of an index file's header: the table's name, at most 8 characters.
constexpr std::size_t kIndexTableNameOffset = 4;
constexpr std::size_t kIndexTableNameLength = 8;

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The work files in the folder: stem -> whether it has a table, and its index copies.
struct WorkGroup {
    bool hasTable = false;
    bool hasIndex = false;
    std::vector<std::string> furtherIndexes;
};

std::map<std::string, WorkGroup> workGroups(const std::string& folder) {
    std::map<std::string, WorkGroup> groups;
    const std::string listed = folder.empty() ? std::string(".") : platform::osPath(folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(listed, error)) {
        const std::string name = entry.path().filename().string();
        if (!isAscii(name) || name.size() < kPrefix.size() + 4 ||
            !text::equalIgnoringCase(name.substr(0, kPrefix.size()), kPrefix)) {
            continue;
        }
        const std::string stem = platform::stemOf(name);
        if (platform::extensionIs(name, ".dbf")) {
            groups[stem].hasTable = true;
        } else if (platform::extensionIs(name, ".mdx")) {
            const std::size_t dash = stem.find('-');
            if (dash == std::string::npos) {
                groups[stem].hasIndex = true;
            } else {
                groups[stem.substr(0, dash)].furtherIndexes.push_back(name);
            }
        }
    }
    return groups;
}

// The file, claimed exclusively, when no running process holds it.
std::optional<platform::OsFile> claimIfAbandoned(const std::string& path) {
    try {
        platform::OsFile file = platform::OsFile::openExisting(path, true);
        if (file.tryClaimOpenMode(platform::OpenShare::Exclusive)) {
            return file;
        }
    } catch (const DbfError&) {
        // gone meanwhile, or not ours to touch
    }
    return std::nullopt;
}

void removeIfAbandoned(const std::string& path) {
    if (auto file = claimIfAbandoned(path)) {
        platform::removeFile(path);
    }
}

bool namesTable(const platform::OsFile& index, const std::string& tablePath) {
    char name[kIndexTableNameLength + 1] = {};
    if (index.readAt(kIndexTableNameOffset, name, kIndexTableNameLength) != kIndexTableNameLength) {
        return false;
    }
    const std::string stored(name, std::find(name, name + kIndexTableNameLength, '\0'));
    const std::string table = platform::stemOf(tablePath).substr(0, kIndexTableNameLength);
    return !stored.empty() && text::equalIgnoringCase(stored, table);
}

void tidyGroup(const std::string& folder, const std::string& stem, const WorkGroup& group,
               const std::string& tablePath) {
    const std::string indexCopy = folder + stem + ".mdx";
    if (group.hasTable) {
        const std::string workTable = folder + stem + ".dbf";
        auto claimed = claimIfAbandoned(workTable);
        if (!claimed) {
            return;  // a pack still running
        }
        for (const std::string& further : group.furtherIndexes) {
            removeIfAbandoned(folder + further);
        }
        if (group.hasIndex) {
            removeIfAbandoned(indexCopy);
        }
        platform::removeFile(workTable);
        return;
    }
    if (!group.hasIndex) {
        for (const std::string& further : group.furtherIndexes) {
            removeIfAbandoned(folder + further);
        }
        return;
    }
    auto claimed = claimIfAbandoned(indexCopy);
    if (!claimed || !namesTable(*claimed, tablePath)) {
        return;
    }
    for (const std::string& further : group.furtherIndexes) {
        removeIfAbandoned(folder + further);
    }
    const std::string production = tablePath.substr(0, tablePath.size() - 4) + ".mdx";
    if (!platform::renameReplacesOpenFiles(production)) {
        claimed->close();  // Windows and SMB shares rename no file that is open
    }
    platform::renameFile(indexCopy, production);
}

}  // namespace

PackWorkTable createPackWorkTable(const std::string& tablePath) {
    const std::string folder = platform::folderOf(tablePath);
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d%H%M%S", &local);
    for (unsigned counter = 0;; ++counter) {
        const std::string stem = folder + std::string(kPrefix) + stamp + std::to_string(counter);
        if (platform::exists(stem + ".mdx")) {
            continue;
        }
        if (auto file = platform::OsFile::createClaimed(stem + ".dbf")) {
            return {stem, stem + ".dbf", std::move(*file)};
        }
    }
}

void recoverAbandonedPacks(const std::string& tablePath) noexcept {
    // Files moved aside by a replace on a share that was cut short (platform::renameFile):
    // put back where the name is free, removed where the new file has it.
    for (const std::string& path :
         {tablePath, tablePath.substr(0, tablePath.size() - 4) + ".mdx"}) {
        try {
            if (!platform::putBackAside(path) && platform::exists(platform::asideName(path))) {
                platform::removeFile(platform::asideName(path));
            }
        } catch (...) {
            // tried again at the next open
        }
    }
    try {
        const std::string folder = platform::folderOf(tablePath);
        for (const auto& [stem, group] : workGroups(folder)) {
            try {
                tidyGroup(folder, stem, group, tablePath);
            } catch (const DbfError&) {
                // tried again at the next open
            }
        }
    } catch (...) {
        // a folder that cannot be listed: nothing to tidy now
    }
}

}  // namespace storage
