#pragma once

#include <string>

// Maintenance of tables named by their path, with short-lived datasets of their own
// (the table must not be open in a slot when the work needs it exclusively).
namespace toolkit {

// Key given: builds the tag (replacing one of that name); tag without key: removes the
// tag; neither: removes the whole production index. `uniqueness` 0 keeps one entry per
// key value, 1 every record. Shows "DB07" / "DB08" on failure; always true.
bool BuildTag(const std::string& path, const std::string& tag, const std::string& key,
              int uniqueness);

// Modes: 0 empty, 1 create from `fieldList`, 2 rebuild all tags, 3 pack, 4 restructure to
// `fieldList`, 5 read the field list into `fieldList`, 6 read the tag list into
// `fieldList`, 7 whether tag `tag` is unique. True on success.
bool MaintainTable(int mode, const std::string& path, std::string& fieldList,
                   const std::string& tag, const std::string& key, bool silent, bool mark);

// The text (Windows-1251) shown before the tag's name when a tag to remove is not in the
// index; "DB08 Неверный индех: " until a program sets the spelling of its own layer.
void setMissingTagMessage(std::string text);

}  // namespace toolkit
