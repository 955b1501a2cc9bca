#pragma once

#include <string>
#include <vector>

namespace storage {
class DbfDataSet;
}

// The table helper layer: ten numbered table slots, one of them current, each holding at
// most one open table, and plain routines over the current slot. Failures the layer
// knows are shown as numbered messages ("DB01" ... "DB06") through ShowInfo and give
// false; other engine errors (storage::DbfError) reach the caller.
namespace toolkit {

inline constexpr int kTableSlots = 10;

// Makes slot n (1-10) current; returns the previous slot number (0 before the first call).
int SelectSlot(int n);
int currentSlot();

// Opens the table at `path` (".dbf" added when it has no extension) shared in the current
// slot, with `tag` of its production index as the order (natural order for an empty tag).
// A table the slot held before is closed first. In a folder whose locks do not reach the
// file server the table is opened read-only (folder_locks.h); likewise, with a note once
// per table, when this user may read the table or its index but not write them.
bool OpenTable(const std::string& path, const std::string& tag);
// Closes and frees the current slot's table; an empty slot is no error (nothing to close).
bool CloseTable();

// The field's value as text in the current record (names without regard to case).
std::string FieldText(const std::string& name);
// Sets the field; with `post` the record is put into edit mode before and posted after.
std::string SetFieldText(const std::string& name, const std::string& text, bool post);
// Appends a record with field i set to text i, unless the first text is blank.
bool AppendRow(const std::vector<std::string>& texts, bool post);
bool DeleteRow();
bool AtEnd();
bool FirstRow();
// Moves |n| visible records forward (n > 0) or back; the signed count actually moved.
int SkipRows(int n);
// Find in the current tag: true when a record's key equals (or, without `exact`, begins
// with) the key.
bool SeekKey(const std::string& key, bool exact, bool near);

// The table of slot n (1-10), or null. For the few places that need the dataset itself
// (field definitions at start-up).
storage::DbfDataSet* slotTable(int n);
// Whether slot n's texts are translated between DOS and Windows Cyrillic.
bool slotTranslates(int n);

}  // namespace toolkit
