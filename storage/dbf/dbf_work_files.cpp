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

constexpr std::size_t kKeyLength = 8;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The table key of a work stem ("_pk<key>_<stamp>"), or empty for a stem of earlier
// engines ("_pk<stamp>").
std::string tableKeyOf(const std::string& stem) {
    const std::size_t end = kPrefix.size() + kKeyLength;
    if (stem.size() <= end || stem[end] != '_' ||
        !std::all_of(stem.begin() + kPrefix.size(), stem.begin() + end, isHexDigit)) {
        return {};
    }
    return stem.substr(kPrefix.size(), kKeyLength);
}

struct FolderListing {
    std::map<std::string, WorkGroup> groups;
    // how many tables (".dbf" files other than work tables) have each first eight
    // characters of their stem, in upper case: the name an index header gives them
    std::map<std::string, int> shortNames;
};

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

FolderListing listFolder(const std::string& folder) {
    FolderListing listing;
    const std::string listed = folder.empty() ? std::string(".") : platform::osPath(folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(listed, error)) {
        const std::string name = entry.path().filename().string();
        if (!isAscii(name)) {
            continue;  // neither a work file nor a table an index header can name alike
        }
        const bool work = name.size() >= kPrefix.size() + 4 &&
                          text::equalIgnoringCase(name.substr(0, kPrefix.size()), kPrefix);
        if (!work) {
            if (platform::extensionIs(name, ".dbf")) {
                ++listing.shortNames[upperAscii(
                    platform::stemOf(name).substr(0, kIndexTableNameLength))];
            }
            continue;
        }
        const std::string stem = platform::stemOf(name);
        if (platform::extensionIs(name, ".dbf")) {
            listing.groups[stem].hasTable = true;
        } else if (platform::extensionIs(name, ".mdx")) {
            const std::size_t dash = stem.find('-');
            if (dash == std::string::npos) {
                listing.groups[stem].hasIndex = true;
            } else {
                listing.groups[stem.substr(0, dash)].furtherIndexes.push_back(name);
            }
        }
    }
    return listing;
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
               const std::string& tablePath, bool shortNameShared) {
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
    // An index copy whose work table is gone waits for its own table, which it replaces
    // (abandoned work tables above go whichever table's they are: removing one loses nothing).
    const std::string key = tableKeyOf(stem);
    if (!key.empty() && key != workFileTableKey(tablePath)) {
        return;  // another table's: renamed at that table's next open
    }
    if (key.empty() && shortNameShared) {
        return;  // an earlier engine's copy, which another table's index may name alike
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

std::string workFileTableKey(const std::string& tablePath) {
    std::uint32_t hash = 2166136261u;
    for (const char c : upperAscii(platform::stemOf(tablePath))) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key(kKeyLength, '0');
    for (std::size_t i = kKeyLength; i-- > 0; hash >>= 4) {
        key[i] = kHex[hash & 0x0F];
    }
    return key;
}

PackWorkTable createPackWorkTable(const std::string& tablePath) {
    const std::string folder = platform::folderOf(tablePath);
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d%H%M%S", &local);
    for (unsigned counter = 0;; ++counter) {
        const std::string stem = folder + std::string(kPrefix) + workFileTableKey(tablePath) + "_" +
                                 stamp + std::to_string(counter);
        if (platform::exists(stem + ".mdx")) {
            continue;
        }
        if (auto file = platform::OsFile::createClaimed(stem + ".dbf")) {
            return {stem, stem + ".dbf", std::move(*file)};
        }
    }
}

void recoverAbandonedPacks(const std::string& tablePath) noexcept {
    // The work files first: a new index waiting for its name takes it even where the old
    // one was moved aside (dbf_pack.cpp, S3a), so that the old index never comes back
    // beside the new table, not even for a moment.
    try {
        const std::string folder = platform::folderOf(tablePath);
        const FolderListing listing = listFolder(folder);
        const auto sharing = listing.shortNames.find(
            upperAscii(platform::stemOf(tablePath).substr(0, kIndexTableNameLength)));
        const bool shortNameShared = sharing != listing.shortNames.end() && sharing->second > 1;
        for (const auto& [stem, group] : listing.groups) {
            try {
                tidyGroup(folder, stem, group, tablePath, shortNameShared);
            } catch (const DbfError&) {
                // tried again at the next open
            }
        }
    } catch (...) {
        // a folder that cannot be listed: nothing to tidy now
    }
    // Files moved aside by a pack (its index, S3a) or by a replace on a share (see
    // platform::renameFile) that were cut short: put back where the name is free, removed
    // where the new file has it.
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
}

}  // namespace storage
