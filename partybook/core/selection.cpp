/*
 * Carries out the main window's choose, leave and details actions on INN.DBF. Choosing and leaving
 * both save the filter state first and then write the hand-off file. Choosing first locates the
 * selected row's record and reads the record from there. A failed locate or a failed hand-off
 * write keeps the window open.
 */
#include "partybook/core/selection.h"

#include "partybook/core/filter_state.h"
#include "partybook/core/hand_off.h"
#include "partybook/core/record_locate.h"
#include "partybook/core/row_source.h"
#include "partybook/core/water_user.h"
#include "storage/platform/engine_error.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/settings_file.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/ui_services.h"

namespace partybook {
namespace {

void saveFilterState(const SelectionContext& context) {
    try {
        // A settings failure is only shown; the choice or the exit still goes on.
        context.settings.write("EXIT", "BR", filterStateText(context.boxes));
    } catch (const toolkit::SettingsError& error) {
        toolkit::ui().showError(error.what());
    }
}

WindowAfter handOff(const SelectionContext& context, const std::string& text) {
    try {
        writeHandOff(context.workingDirectory, text);
    } catch (const storage::DbfError& error) {
        toolkit::showEngineError(error);
        // The hand-off file was not written, so the window stays open.
        return WindowAfter::StayOpen;
    }
    return WindowAfter::Close;
}

bool locateOrReport(RowSource& table, const std::string& row, const char* noRecord,
                    const char* noOffice) {
    switch (locateRecord(table, row)) {
        case LocateResult::Found:
            return true;
        case LocateResult::NoRecord:
            toolkit::ShowInfo(toolkit::cp1251(noRecord));
            return false;
        case LocateResult::NoOffice:
            toolkit::ShowInfo(toolkit::cp1251(noOffice));
            return false;
    }
    // Reached only for a result outside the three listed cases.
    return false;
}

}  // namespace

WindowAfter chooseRow(const SelectionContext& context, const std::string* selectedRow) {
    saveFilterState(context);
    if (selectedRow == nullptr) {
        // nothing chosen: an old choice must not stay in the file
        return handOff(context, emptyHandOffText());
    }
    if (!locateOrReport(context.table, *selectedRow, "Что-то не то 1!!!", "Что-то не то 1_1 !!!")) {
        return WindowAfter::StayOpen;
    }
    // After a successful locate the table stands on the record, so record() reads the located one.
    return handOff(context, handOffText(context.table.record()));
}

WindowAfter leaveWithoutChoice(const SelectionContext& context) {
    saveFilterState(context);
    return handOff(context, emptyHandOffText());
}

bool locateForDetails(RowSource& table, const std::string& selectedRow) {
    return locateOrReport(table, selectedRow, "Что-то не то 3 !!!", "Что-то не то 3_1 !!!");
}

}  // namespace partybook
