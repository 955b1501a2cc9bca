#pragma once

#include <string>

// The file names the table helper layer works with. Paths are Windows-1251.
namespace toolkit {

// Trimmed; ".dbf" appended unless the character 4th from the end is ".".
std::string tableFileName(const std::string& path);
// The production index: the table path with ".mdx" in place of its last four characters.
std::string indexFileName(const std::string& tablePath);
// One index file as the index file list that OpenIndex takes: quoted, so that blanks, ","
// and ";" in its folder's name stay part of the name.
std::string indexFileList(const std::string& indexPath);
// Backups of a restructure: the table path without its last four characters + "_old.dbf"
// and "_old.mdx".
std::string backupTableName(const std::string& tablePath);
std::string backupIndexName(const std::string& tablePath);
// The folder of a path (without trailing separator; empty for a bare file name) and the
// file name in it.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

}  // namespace toolkit
