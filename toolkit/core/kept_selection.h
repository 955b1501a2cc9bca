#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// Where the selection of a list goes when the list is read again from a changed table, given
// the keys of its rows before and after: to the row of the same key while it is still listed;
// else to the nearest row that followed it before and is still listed, else the nearest that
// preceded it; else to the same place (the last row of a shorter list). A list that had no
// selection gets its first row, as a list newly read does. Nothing for an empty list.
std::optional<std::size_t> keptSelection(const std::vector<std::string>& keysBefore,
                                         std::optional<std::size_t> selectedBefore,
                                         const std::vector<std::string>& keysAfter);

}  // namespace toolkit
