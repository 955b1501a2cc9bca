#pragma once

#include <string>

#include "storage/platform/os_file.h"

// The folder in which an import builds a directory table and its production index: a
// fresh folder of its own inside the directories folder (so that the final moves are
// renames within one file system), removed with whatever is left in it when the import
// ends.
//
// States of the directories folder during an import of table T:
//
//   STATE                        DIRECTORIES FOLDER HOLDS          A START SEES
//   building                     the work folder                   no T: import again
//   old index kept               the work folder (with the index   no T: import again
//                                found there before, if any)
//   index moved                  the work folder, T's index        no T: import again
//   table moved (the commit)     T, its index                      the directory
//   done                         T, its index                      the directory
//
// The table is the last file to arrive, so T is never seen half-built. A move that fails
// (on a share a rename over a file another workstation holds open is refused) takes the
// new index out again and puts the old one back under its name before the error is raised:
// the folder holds what it held before, never a table with an index that is not its own.
//
// An import that dies (killed, power cut) leaves its work folder behind. Each work folder
// holds the file "import.lck": the import that owns the folder write-locks its first byte
// and only then writes that byte. The lock goes with the owner's process, so a folder
// whose byte is written and whose lock is free has no owner any more: the next import of
// the same kind, on any workstation, removes it before it makes its own. A folder whose
// byte is not written yet is left alone (its owner may be between the two steps).
namespace toolkit {

class ImportWorkFolder {
  public:
    // Removes the abandoned work folders named `prefix`... in `directoriesFolder` (empty:
    // the current folder), then creates a new one. A refusal of the operating system
    // raises a storage::DbfError naming the folder.
    ImportWorkFolder(const std::string& directoriesFolder, const std::string& prefix);
    // Removes the folder and everything in it; never throws.
    ~ImportWorkFolder();
    ImportWorkFolder(const ImportWorkFolder&) = delete;
    ImportWorkFolder& operator=(const ImportWorkFolder&) = delete;

    // The folder with a trailing separator (Windows-1251).
    const std::string& path() const { return path_; }

    // Moves the table `tableName` and its production index, both closed, from this folder
    // into the directories folder: the index first (taking the name of one of any letter
    // case there, which is kept in this folder until the table is in place), the table
    // last. A refused rename raises the engine's error with the directories folder as it
    // was.
    void moveInPlace(const std::string& tableName) const;

  private:
    void claim();

    std::string directoriesFolder_;
    std::string path_;
    storage::platform::OsFile owner_;  // "import.lck", its first byte write-locked
};

// Removes every folder named `prefix`... in `directoriesFolder` that an import left
// behind (see above); folders in use, and anything it cannot read, stay. Never throws.
void removeAbandonedWorkFolders(const std::string& directoriesFolder, const std::string& prefix);

}  // namespace toolkit
