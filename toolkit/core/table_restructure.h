#pragma once

#include <functional>
#include <string>

namespace toolkit {

// Mode 4 of MaintainTable: the table at `tablePath` gets the fields of `fieldList`, keeps
// its visible rows (values copied by field name) and its tags (rebuilt under their names
// and expressions, unique). The old files stay as "_old.dbf" / "_old.mdx". See
// table_restructure.cpp for the file states and what a failure at each leaves behind.
bool restructureTable(const std::string& tablePath, const std::string& fieldList,
                      const std::string& tag);

// Completes (or rolls back) a restructure of `tablePath` that died: its journal is still
// there. Nothing happens without a journal. The engine's errors reach the caller.
void finishInterruptedRestructure(const std::string& tablePath);

// The steps of a restructure, in order. A test hook runs before each (CopyRow before
// every row copied) and may throw (an injected failure) or end the process.
enum class RestructureStep {
    WriteCopyJournal,
    CreateNewTable,
    CopyRow,
    CheckCopy,
    WriteSwitchJournal,
    MoveIndex,
    MoveTable,
    PlaceNewTable,
    BuildTags,
    RemoveJournal,
    Finished,
};
using RestructureHook = std::function<void(RestructureStep)>;
void setRestructureHook(RestructureHook hook);

// The file names of one restructure.
struct RestructureFiles {
    std::string table;        // T
    std::string index;        // I
    std::string backupTable;  // BT
    std::string backupIndex;  // BI
    std::string newTable;     // N: the new table while it is filled
    std::string journal;      // J: what step the restructure is in
};
RestructureFiles restructureFilesOf(const std::string& tablePath);

// Shared with mode 1 and mode 2.
bool createTableFromList(const std::string& tablePath, const std::string& fieldList,
                         const std::string& tag, const std::string& key, bool silent, bool mark);
// Builds every tag of `tagList` ("name|expression;...", unique) into a new production
// index that replaces the table's; raises the engine's refusal while another program has
// the table open.
void buildTagList(const std::string& tablePath, const std::string& tagList);

}  // namespace toolkit
