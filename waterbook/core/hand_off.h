#pragma once

#include <string>
#include <vector>

#include "waterbook/core/water_body_records.h"

// The hand-off file "Sel_WO.prm" in the working directory, read by the program that
// started waterbook. Windows-1251 text, every line ended by CR LF, the last one included;
// an existing file is replaced whole (toolkit/core/hand_off_file.h), so that a kill at any
// moment leaves the old hand-off or the new one. The empty hand-off is written when the
// program starts, before its window shows.
//
//   LINE  CONTENT
//   1     code ID (23 characters)
//   2     name NVO
//   3     site code: characters 1-12 of the site text, untrimmed
//   4     site name: characters 15-114 of the site text, trimmed
//   5     category code: character 10 of the code
//   6     category name (empty for a code the category list lacks)
//   7     type code: characters 11-12 of the code
//   8     type name (at most 50 characters; empty for an unknown code)
//   9     location OP
//   10    where it flows in, PR
//   11    GVK code KVO
//   12    temporary mark VREM ("1" or empty)
//
// After "Выход" the file holds six empty lines (six CR LF pairs, 12 bytes).
namespace waterbook {

// The twelve lines for the current record of `records`, whose code is `code` (the code of
// the selected visible row).
std::vector<std::string> choiceLines(WaterBodyRecords& records, const std::string& code,
                                     const std::string& siteText);

// The six empty lines of "Выход".
std::vector<std::string> exitLines();

// The bytes of the file: every line followed by CR LF.
std::string handOffBytes(const std::vector<std::string>& lines);

// Writes "Sel_WO.prm" into `workingDirectory` (no trailing separator), replacing a file of
// that name in any letter case. Throws std::runtime_error naming the file when it cannot be
// written; the old file then stays as it was.
void writeHandOff(const std::string& workingDirectory, const std::vector<std::string>& lines);

enum class ChoiceOutcome {
    NoSelection,  // nothing selected: the empty hand-off of "Выход" is written, the window closes
    NotFound,     // "Что-то не то 1!!!" shown: the window stays open
    WriteFailed,  // the file error shown: the window stays open
    Written,      // the window closes
};

// "Выбрать", a double click or Enter on the list: hands off the visible row `row` (empty
// when nothing is selected).
ChoiceOutcome handOffRow(WaterBodyRecords& records, const std::string& row,
                         const std::string& siteText, const std::string& workingDirectory);

// "Выход": writes the six empty lines; false (with the file error shown) when the file
// cannot be written.
bool HandOffExit(const std::string& workingDirectory);

}  // namespace waterbook
