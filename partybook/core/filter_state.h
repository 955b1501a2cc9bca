#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "partybook/core/filter_boxes.h"

// The filter state kept in the settings file under [EXIT] BR between runs:
//   empty        no filter;
//   "1,n"        the administration at position n of `CBB`;
//   "2,n,s"      the region at position n of `CBR`, the box sorted by code when s is "1",
//                by name when s is "0".
// The start-up applies it (or, without it, [SAVE] BVU) and then the command line.
namespace partybook {

// The text saved when the program is left.
std::string filterStateText(const FilterBoxes& boxes);

// The first command-line argument that allows building INN.DBF from the spreadsheet.
inline constexpr std::string_view kNewArgument = "NEW";

// Sets the boxes from BR (or BVU when BR is empty) and then from the first command-line
// argument, if any and not "NEW": a number n chooses the administration at position n - 1
// and clears the region. A position a box does not have selects nothing. A value that is
// not a whole number is reported (`showError`, naming it) and false is returned; the boxes
// then keep what was set before it.
bool restoreFilters(FilterBoxes& boxes, std::string_view br, std::string_view bvu,
                    const std::optional<std::string>& argument);

}  // namespace partybook
