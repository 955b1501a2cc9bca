#pragma once

#include <string>
#include <string_view>

// The texts of the main list (positions from 1):
//
//   row list entry   1-60    name NVO, padded to 60
//                    61-83   code ID (23 characters)
//                    84-     GVK code KVO, without trailing blanks
//   visible row      1-23    code
//                    24-27   four blanks
//                    28-87   name, 60 characters
//                    88-     GVK code, trimmed
//   sort list entry  1-20    key: visible row 1-9 (site key), 11 (first type character),
//                            13-22 (volume number, volume version, number)
//                    21-     the whole visible row
namespace waterbook {

inline constexpr int kNameWidth = 60;

std::string rowEntry(std::string_view name, std::string_view code, std::string_view gvkCode);

// The code of a row list entry (61-83).
std::string codeOfEntry(std::string_view entry);

// The visible row of a row list entry.
std::string visibleRow(std::string_view entry);

// The code of a visible row (1-23).
std::string codeOfVisibleRow(std::string_view row);

// The sort list entry of a visible row.
std::string sortEntry(std::string_view visibleRow);

// From a sort list entry: its visible row (from 21, at most 200 characters) and its row
// list entry (48-107 padded to 60, 21-43, 108-157 trimmed).
std::string visibleRowOfSortEntry(std::string_view sortEntry);
std::string rowEntryOfSortEntry(std::string_view sortEntry);

}  // namespace waterbook
