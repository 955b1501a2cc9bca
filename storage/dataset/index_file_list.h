#pragma once

#include <string>
#include <vector>

namespace storage {

// The names of an index file list as OpenIndex takes it: separated by blanks, "," or ";";
// a double quote switches quoting on and off, and separators inside quotes belong to the
// name; each name is trimmed and empty names are dropped.
std::vector<std::string> splitIndexFileList(const std::string& list);

// An index file name made complete for a table: ".ndx" added when it has no extension, the
// table's folder put before a name without folder.
std::string resolveIndexFileName(const std::string& name, const std::string& tableFolder);

}  // namespace storage
