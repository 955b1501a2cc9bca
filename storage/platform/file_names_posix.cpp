#include "storage/platform/file_names.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/text/code_page.h"
#include "storage/text/letter_case.h"

namespace storage::platform {

namespace {

namespace fs = std::filesystem;
constexpr char kSeparator = '/';

// A path split at its separators. Empty components (doubled or trailing separators) are
// dropped; whether the path starts or ends with a separator is kept aside.
struct SplitPath {
    bool absolute = false;
    bool trailingSeparator = false;
    std::vector<std::string> parts;
};

SplitPath split(const std::string& path) {
    SplitPath result;
    result.absolute = !path.empty() && path.front() == kSeparator;
    result.trailingSeparator = path.size() > 1 && path.back() == kSeparator;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(kSeparator, start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            result.parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// Folder and entry joined; the folder is "" (current folder) or ends without separator
// unless it is the root.
std::string join(const std::string& folder, const std::string& entry) {
    if (folder.empty()) {
        return entry;
    }
    if (folder.back() == kSeparator) {
        return folder + entry;
    }
    return folder + kSeparator + entry;
}

bool isFolder(const std::string& utf8Path) {
    std::error_code error;
    return fs::is_directory(utf8Path, error);
}

bool entryExists(const std::string& utf8Path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(utf8Path, error)) && !error;
}

// The name, Windows-1251, of the entry of `utf8Folder` that equals `name` ignoring letter
// case; an exact match first, otherwise the first of the matches in byte order, so that
// the choice does not depend on the order in which the system lists the folder. Entries
// whose names have no Windows-1251 form never match. `wantFolder` skips entries that are
// not folders.
std::optional<std::string> matchEntry(const std::string& utf8Folder, const std::string& name,
                                      bool wantFolder) {
    if (name == "." || name == "..") {
        return name;
    }
    const std::string exact = join(utf8Folder, text::cp1251ToUtf8(name));
    if (entryExists(exact) && (!wantFolder || isFolder(exact))) {
        return name;
    }
    std::error_code error;
    std::optional<std::string> best;
    for (fs::directory_iterator it(utf8Folder.empty() ? "." : utf8Folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string entryUtf8 = it->path().filename().string();
        const std::string entryName = text::utf8ToCp1251(entryUtf8);
        if (text::cp1251ToUtf8(entryName) != entryUtf8 ||
            !text::equalIgnoringCase(entryName, name)) {
            continue;
        }
        if (wantFolder && !isFolder(join(utf8Folder, entryUtf8))) {
            continue;
        }
        if (!best || entryName < *best) {
            best = entryName;
        }
    }
    return best;
}

// Resolves as many leading components of `path` as exist. `resolved` holds the Windows-1251
// path spelled as on disk up to the first missing component, followed by the remaining
// components as given; the result says whether every component was found.
bool resolve(const std::string& path, std::string& resolved) {
    const SplitPath given = split(path);
    std::string folder = given.absolute ? std::string(1, kSeparator) : std::string();
    bool found = !path.empty();
    for (std::size_t i = 0; i < given.parts.size(); ++i) {
        const bool last = i + 1 == given.parts.size();
        std::optional<std::string> entry;
        if (found) {
            entry = matchEntry(text::cp1251ToUtf8(folder), given.parts[i],
                               !last || given.trailingSeparator);
        }
        found = entry.has_value();
        folder = join(folder, entry.value_or(given.parts[i]));
    }
    if (given.trailingSeparator && !given.parts.empty()) {
        folder += kSeparator;
    }
    resolved = folder;
    return found;
}

}  // namespace

std::optional<std::string> findExisting(const std::string& path) {
    std::string resolved;
    if (!resolve(path, resolved)) {
        return std::nullopt;
    }
    return resolved;
}

std::string osPath(const std::string& path) {
    std::string resolved;
    resolve(path, resolved);
    return text::cp1251ToUtf8(resolved);
}

bool exists(const std::string& path) {
    return findExisting(path).has_value();
}

}  // namespace storage::platform
