#pragma once

#include <string>

#include "storage/platform/file_system.h"

// Whether the programs may write the shared tables of their directories folder. Several
// workstations write those tables at once and keep out of each other's way only through
// byte-range locks; a folder whose mount keeps the locks on this machine (an SMB share
// mounted with "nobrl", NFS with "nolock" or "local_lock=all", the user-space SMB client)
// lets two workstations write one table at once. There the programs read and hand off
// entries as everywhere, but write nothing: the start-up says so once, and each action that
// would write the tables (a table built with NEW, an index built, the field list upgraded,
// the settings dialog's reindex) is refused with its own message before the engine is
// asked. The engine itself refuses a read-write open there too (DbfErrorKind::LocksNotShared),
// which table_errors.h reads out in the same words. Texts are Windows-1251.
namespace toolkit {

// Whether the tables of a folder on this file system may be written: its locks reach the
// server, or the process was allowed to write without them (a tool run by someone who knows
// that nobody else uses the folder).
bool writesAllowedOn(const storage::platform::FileSystemTraits& traits);
// The same for the file system that holds `path` (a folder or a file).
bool writesAllowedAt(const std::string& path);

// Where the locks stay ("cifs, параметр nobrl") and what the administrator changes.
std::string lockKeepingMount(const storage::platform::FileSystemTraits& traits);
std::string lockRemedy(const storage::platform::FileSystemTraits& traits);

// What the start-up tells about `folder`: what keeps the locks, why shared work is unsafe,
// what still works, and what to change.
std::string locksNotSharedNotice(const std::string& folder,
                                 const storage::platform::FileSystemTraits& traits);

// The refusal of `action` ("переиндексация") in `folder`.
std::string writeRefusedText(const std::string& action, const std::string& folder,
                             const storage::platform::FileSystemTraits& traits);

// The start-up's check, once the settings give the directories folder: true when its tables
// may be written. When not, the notice is shown in an error box the first time this process
// checks that folder (a start-up run again after the settings dialog does not repeat it).
bool checkFolderLocks(const std::string& folder);

// Before an action that writes the shared tables of `folder`: true when it may go ahead;
// otherwise the refusal is shown in an error box and the result is false.
bool mayWriteTables(const std::string& folder, const std::string& action);

}  // namespace toolkit
