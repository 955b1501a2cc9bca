/*
 * Splits the index file list text into single names and makes each name a full index file path for
 * its table, prefixing the table's folder and adding the default extension.
 */
#include "storage/dataset/index_file_list.h"
#include "storage/platform/file_path.h"

namespace storage {

namespace {

// Only blanks are removed, not tabs or other white space, and an all-blank text gives an empty
// string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // For "  AB " first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2 and the
    // result is "AB".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> splitIndexFileList(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    bool quoted = false;
    auto finish = [&] {
        std::string done = trimmed(name);
        if (!done.empty()) {
            names.push_back(std::move(done));
        }
        name.clear();
    };
    for (const char c : list) {
        // Quote characters are dropped from the name, and an unclosed quote keeps the rest of the
        // list in one name.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == ',' || c == ';')) {
            finish();
        } else {
            name += c;
        }
    }
    // The last name has no separator after it, so it is completed here.
    finish();
    return names;
}

std::string resolveIndexFileName(const std::string& name, const std::string& tableFolder) {
    // The folder is joined by plain concatenation, so tableFolder has to end in a separator.
    const std::string full = platform::folderOf(name).empty() ? tableFolder + name : name;
    return platform::withDefaultExtension(full, ".ndx");
}

}  // namespace storage
