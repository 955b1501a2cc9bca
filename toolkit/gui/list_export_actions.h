#pragma once

#include <functional>

#include "toolkit/core/list_export_table.h"

class QAction;
class QWidget;

// The list commands of a main window: Ctrl+S "Сохранить список…" (the list to an ".xlsx" or
// ".csv" file) and Ctrl+P "Печать…" (the print preview, from which the list is printed or
// saved as PDF). Both work anywhere in the window and are also on the list's context menu.
namespace toolkit {

struct ListExportActions {
    QAction* save;
    QAction* print;
};

// Adds the commands to `window` and to the context menu of `list` (a child of `window`).
// `build` makes the list as it is shown (current site, filter and order) when a command
// runs. The actions belong to `window`.
ListExportActions addListExportActions(QWidget& window, QWidget& list,
                                       std::function<ListExportTable()> build);

}  // namespace toolkit
