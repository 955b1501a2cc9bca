#pragma once

#include <string>

// The folder in which the spreadsheet import builds INN.DBF and its index: a fresh folder
// of its own inside the directories folder (so that the final move is a rename within one
// file system), removed with whatever is left in it when the import ends.
//
// States of the directories folder during an import:
//
//   STATE                        DIRECTORIES FOLDER HOLDS          A START SEES
//   building                     the work folder                   no INN.DBF: import again
//   index moved                  the work folder, INN.mdx          no INN.DBF: import again
//   table moved (the commit)     INN.DBF, INN.mdx                  the directory
//   done                         INN.DBF, INN.mdx                  the directory
//
// The table is the last file to arrive, so INN.DBF is never seen half-built; a crash
// before the commit leaves only the work folder (and perhaps an index without table,
// which the next import replaces).
namespace partybook {

class ImportFolder {
  public:
    // Creates the folder inside `directoriesFolder` (empty: the current folder). A refusal
    // of the operating system raises a storage::DbfError naming the folder.
    explicit ImportFolder(const std::string& directoriesFolder);
    // Removes the folder and everything in it; never throws.
    ~ImportFolder();
    ImportFolder(const ImportFolder&) = delete;
    ImportFolder& operator=(const ImportFolder&) = delete;

    // The folder with a trailing separator.
    const std::string& path() const { return path_; }

    // Moves the table `tableName` and its production index from this folder into the
    // directories folder: the index first (replacing one of any letter case there), the
    // table last.
    void moveInPlace(const std::string& tableName) const;

  private:
    std::string directoriesFolder_;
    std::string path_;
};

}  // namespace partybook
