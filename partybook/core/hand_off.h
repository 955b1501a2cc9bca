#pragma once

#include <string>
#include <string_view>

#include "partybook/core/water_user.h"

// The answer to the program that started partybook: "Sel_VP.prm" in the working directory,
// Windows-1251 text of four lines, each ended by CR LF:
//
//   LINE  CONTENT
//   1     INN of the chosen record
//   2     NAME
//   3     TIP
//   4     UADR
//
// values without trailing blanks; four empty lines when the user left without a choice, and
// from the program's start until a choice. The file is replaced whole
// (toolkit/core/hand_off_file.h): a kill at any moment leaves the old hand-off or the new one.
namespace partybook {

inline constexpr std::string_view kHandOffFile = "Sel_VP.prm";

std::string handOffText(const WaterUser& user);
std::string emptyHandOffText();

// Writes the text to "Sel_VP.prm" in `folder` (an existing file of that name in any
// letter case is replaced). A refusal of the operating system raises storage::DbfError; the
// old file then stays as it was.
void writeHandOff(const std::string& folder, std::string_view text);

}  // namespace partybook
