#pragma once

#include <string>

#include "partybook/core/filter_boxes.h"

namespace toolkit {
class SettingsFile;
}

// What the main window's buttons do with the selected row:
// "Выбрать" (`BitBtn2`, double click, Enter in the list) chooses it, "Выход" (`Bexit`)
// leaves without a choice, "Изменить" (`Bcorr`) opens it in the details form.
namespace partybook {

class RowSource;

// What the program works on when a button is pressed.
struct SelectionContext {
    RowSource& table;                 // INN.DBF in tag order (slot 1)
    toolkit::SettingsFile& settings;  // "partybook.ini"
    std::string workingDirectory;     // where "Sel_VP.prm" goes
    const FilterBoxes& boxes;         // the filter state to save
};

enum class WindowAfter { Close, StayOpen };

// Saves the filter state; without a selected row (null) hands off four empty lines. Otherwise
// the row's record is located and handed off, or "Что-то не то 1!!!" / "Что-то не то 1_1
// !!!" is shown and the window stays open.
WindowAfter chooseRow(const SelectionContext& context, const std::string* selectedRow);

// Saves the filter state and hands off four empty lines.
WindowAfter leaveWithoutChoice(const SelectionContext& context);

// Locates the selected row's record for the details form: true when the table stands on
// it; otherwise "Что-то не то 3 !!!" / "Что-то не то 3_1 !!!" has been shown.
bool locateForDetails(RowSource& table, const std::string& selectedRow);

}  // namespace partybook
