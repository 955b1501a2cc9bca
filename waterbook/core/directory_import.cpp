/*
 * Runs the import in a work folder: fillTable builds and fills the table there, and
 * importDirectory moves it into the directories folder and turns each kind of failure into an
 * ImportOutcome. Exceptions carry control out of the nested steps; on anything but success slot 1
 * is closed before the work folder object is destroyed.
 */
#include "waterbook/core/directory_import.h"

#include <optional>

#include "storage/platform/engine_error.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/import_work_folder.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"
#include "waterbook/core/central_query.h"
#include "waterbook/core/import_query.h"
#include "waterbook/core/import_record.h"
#include "waterbook/core/seas_and_oceans.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

// Rows between progress calls: with 600 query rows the callback gets 250, 500 and then 600 at the
// end.
constexpr std::int64_t kProgressEvery = 250;

// A failure of the import whose message has been shown already or is in `what()`.
struct ImportFailed {
    std::string message;
};

// Thrown when the progress callback returns false.
struct ImportStopped {};

// The prefix of the work folders in the directories folder.
constexpr char kWorkFolderPrefix[] = ".svogvr_import_";

// State 2.
std::int64_t fillTable(const std::string& tablePath, const std::string& connectionString,
                       const ImportProgress& progress) {
    std::string fieldList = kFieldList;
    // A failure of MaintainTable or OpenTable throws an ImportFailed with an empty message.
    if (!toolkit::MaintainTable(1, tablePath, fieldList, kIndexTag, kIndexKey, true, true)) {
        throw ImportFailed{};
    }
    toolkit::SelectSlot(kMainSlot);
    if (!toolkit::OpenTable(tablePath, kIndexTag)) {
        throw ImportFailed{};
    }
    CentralQuery query(connectionString, kImportQuery);
    CentralRow row;
    std::int64_t count = 0;
    while (query.next(row)) {
        toolkit::AppendRow(importedRecord(row), true);
        ++count;
        // The callback is optional: an empty function is never called, and the import then never
        // stops.
        if (count % kProgressEvery == 0 && progress && !progress(count)) {
            throw ImportStopped{};
        }
    }
    // The final call reports the full count, even when it equals the last periodic one.
    if (progress && !progress(count)) {
        throw ImportStopped{};
    }
    // The seas go in after the last progress call and are not part of the returned count.
    for (const std::vector<std::string>& sea : seaAndOceanRecords()) {
        toolkit::AppendRow(sea, true);
    }
    toolkit::CloseTable();
    return count;
}

// When fillTable throws, slot 1 may still hold its open table; nothing is done when the slot has
// no table.
void closeMainSlot() {
    if (toolkit::slotTable(kMainSlot) != nullptr) {
        toolkit::SelectSlot(kMainSlot);
        toolkit::CloseTable();
    }
}

}  // namespace

std::string nothingWrittenText() {
    return toolkit::cp1251(
        "Справочник не загружен из центральной базы данных: файл SVOGVR.DBF не записан.");
}

ImportOutcome importDirectory(const std::string& folder, const std::string& connectionString,
                              const ImportProgress& progress, std::vector<std::string>& log) {
    ImportOutcome outcome;
    std::optional<toolkit::ImportWorkFolder> workFolder;
    try {
        try {
            workFolder.emplace(folder, kWorkFolderPrefix);
        } catch (const storage::DbfError&) {
            throw ImportFailed{toolkit::cp1251("Нельзя создать временную папку в ") + folder};
        }
        outcome.rows = fillTable(workFolder->path() + kTableFile, connectionString, progress);
        workFolder->moveInPlace(kTableFile);
        log.push_back(toolkit::cp1251("SVOGVR.DBF, всего ") + std::to_string(outcome.rows) +
                      toolkit::cp1251(" записей"));
        outcome.result = ImportResult::Done;
    } catch (const ImportFailed& failure) {
        outcome.message = failure.message;
    } catch (const ImportStopped&) {
        outcome.result = ImportResult::Stopped;
    } catch (const CentralDatabaseError& error) {
        outcome.message = error.what();
    } catch (const storage::DbfError& error) {
        outcome.message = toolkit::engineErrorText(error);
    }
    if (outcome.result != ImportResult::Done) {
        closeMainSlot();
    }
    // The work folder object is destroyed only after slot 1 is closed, so no table of the work
    // folder is left open.
    workFolder.reset();
    return outcome;
}

}  // namespace waterbook
