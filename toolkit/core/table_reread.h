#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/core/quiet_ui.h"
#include "toolkit/core/table_files_stamp.h"

// A program's main list read again because another program changed its table, without the
// user having asked: no message box comes up, and a read that fails leaves the list as it was
// (the next check tries again).
namespace toolkit {

// The main table as the program keeps it open.
struct MainTable {
    int slot = 0;
    std::string path;
    std::string tag;
};

// Selects the table's slot, opens the table again by its name when a new file was renamed
// over it or its index, and runs `read`, which says whether it read the list (it may look at
// the messages the read wanted to show). The stamp to remember for the list read, or nothing
// when the table could not be opened or read.
std::optional<TableFilesStamp> readTableAgain(const MainTable& table, const TableFilesStamp& before,
                                              const std::function<bool(const QuietUi&)>& read);

}  // namespace toolkit
