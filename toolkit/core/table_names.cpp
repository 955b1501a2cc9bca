/*
 * Derives a table's file names from its path by text alone: the last four characters count as the
 * extension, so the index and backup names replace them with ".mdx", "_old.dbf" or "_old.mdx", and
 * a path is split into folder and file name at its last slash or backslash.
 */
#include "toolkit/core/table_names.h"

#include "toolkit/core/text_helpers.h"

namespace toolkit {

namespace {

std::string withoutExtension(const std::string& tablePath) {
    // A path shorter than four characters is kept whole, so "ab" gives "ab.mdx".
    return tablePath.size() >= 4 ? tablePath.substr(0, tablePath.size() - 4) : tablePath;
}

}  // namespace

std::string tableFileName(const std::string& path) {
    std::string name = TrimText(path);
    // Any three-letter extension is kept: "stock.txt" stays as it is, while "stock" becomes
    // "stock.dbf".
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        name += ".dbf";
    }
    return name;
}

std::string indexFileName(const std::string& tablePath) {
    return withoutExtension(tablePath) + ".mdx";
}

std::string backupTableName(const std::string& tablePath) {
    return withoutExtension(tablePath) + "_old.dbf";
}

std::string indexFileList(const std::string& indexPath) {
    return '"' + indexPath + '"';
}

std::string backupIndexName(const std::string& tablePath) {
    return withoutExtension(tablePath) + "_old.mdx";
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        return {};
    }
    // A file in the root keeps its separator as the folder: "/t.dbf" gives "/", not an empty
    // folder.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace toolkit
