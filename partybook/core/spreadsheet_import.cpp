#include "partybook/core/spreadsheet_import.h"

#include <unordered_set>
#include <vector>

#include "partybook/core/administration_code.h"
#include "partybook/core/identifier_checks.h"
#include "partybook/core/sheet_rows.h"
#include "partybook/core/water_user.h"
#include "partybook/core/xls_workbook.h"
#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/import_work_folder.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

constexpr int kImportSlot = 1;
// The prefix of the work folders in the directories folder.
constexpr char kWorkFolderPrefix[] = "INN-import-";
constexpr int kWaterUserSheet = 4;
constexpr std::size_t kKindCell = 10;  // column 11

// Closes the table of the import's slot when the import leaves, however it leaves.
class SlotCloser {
  public:
    SlotCloser() = default;
    ~SlotCloser() {
        toolkit::SelectSlot(kImportSlot);
        if (toolkit::slotTable(kImportSlot) != nullptr) {
            toolkit::CloseTable();
        }
    }
    SlotCloser(const SlotCloser&) = delete;
    SlotCloser& operator=(const SlotCloser&) = delete;
};

std::string stopped(const std::string& text) {
    return text + toolkit::cp1251(" !!! Обработка прекращена!!!");
}

// What the import did with the rows it took.
struct ImportTally {
    int added = 0;
    int cutFields = 0;    // texts longer than their field, cut to its width
    int repeatedInn = 0;  // rows whose INN an earlier row took: not in the unique tag
    std::unordered_set<std::string> inns;
};

// The texts of the record's fields INN ... TIP, BVU, ERR in table order.
std::vector<std::string> recordTexts(const SheetRow& row) {
    std::vector<std::string> texts(row.cells.begin(), row.cells.begin() + kKindCell + 1);
    const std::string& shortName = row.cells[SheetRow::kCells - 1];
    const auto office = administrationOffice(shortName);
    if (!office) {
        const std::string name = toolkit::UpperCyr(shortName);
        toolkit::ShowInfo(toolkit::cp1251("Не найдено БВУ: ") + name + (name.empty() ? "" : " ") +
                          toolkit::cp1251("(строка ") + std::to_string(row.row) +
                          toolkit::cp1251(", ИНН ") + row.cells[0] + ")");
    }
    texts.push_back(office.value_or(""));
    texts.push_back(innValid(row.cells[0], row.cells[kKindCell]) ? "" : toolkit::cp1251("И"));
    return texts;
}

// Counts the texts that do not fit their fields and the INN already taken.
void tally(const std::vector<std::string>& texts, ImportTally& tally) {
    const auto& fields = waterUserFields();
    for (std::size_t i = 0; i < texts.size() && i < fields.size(); ++i) {
        if (texts[i].size() > static_cast<std::size_t>(fields[i].width)) {
            ++tally.cutFields;
        }
    }
    const auto innWidth = static_cast<std::size_t>(fields[0].width);
    if (!tally.inns.insert(texts[0].substr(0, innWidth)).second) {
        ++tally.repeatedInn;
    }
    ++tally.added;
}

// "*** Обработка закончена. added / rows строк." and, when there were any, the fields cut to
// their width and the rows whose INN an earlier row took.
std::string finalMessage(const ImportTally& tally, int rows) {
    std::string text = toolkit::cp1251("*** Обработка закончена. ") + std::to_string(tally.added) +
                       " / " + std::to_string(rows) + toolkit::cp1251(" строк");
    if (tally.cutFields > 0) {
        text += toolkit::cp1251("; обрезано полей: ") + std::to_string(tally.cutFields);
    }
    if (tally.repeatedInn > 0) {
        text += toolkit::cp1251("; строк с повторным ИНН: ") + std::to_string(tally.repeatedInn) +
                toolkit::cp1251(" (в индекс не вошли)");
    }
    return text + ".";
}

// Fills the table open in the import's slot from the workbook's water-user sheet. False
// after a failure was shown.
bool fillTable(XlsWorkbook& book, const std::string& sheetPath) {
    toolkit::ProgressCounter progress(toolkit::cp1251("Загрузка ") + sheetPath,
                                      static_cast<std::uint64_t>(book.rowCount()));
    ImportTally counts;
    const auto end = readSheetRows(
        [&book, &progress](int row, int column) {
            if (column == 1) {
                progress.advance(static_cast<std::uint64_t>(row));
            }
            return book.cellText(row, column);
        },
        [&counts](const SheetRow& row) {
            const std::vector<std::string> texts = recordTexts(row);
            toolkit::AppendRow(texts, true);
            tally(texts, counts);
        });
    if (!end) {
        toolkit::ShowInfo(stopped(book.error()));
        return false;
    }
    progress.advance(static_cast<std::uint64_t>(book.rowCount()));  // the rows after the end
    toolkit::ShowInfo(finalMessage(counts, *end));
    return true;
}

// Builds INN.DBF and its index from the spreadsheet and moves them into the directories
// folder. False after a failure was shown.
bool buildFromSpreadsheet(const std::string& directoriesFolder,
                          const std::string& workingDirectory) {
    const std::string sheetPath =
        workingDirectory + toolkit::kDirectorySeparator + spreadsheetName();
    if (!storage::platform::exists(sheetPath)) {
        toolkit::ShowInfo(stopped(toolkit::cp1251("Не найден файл ") + sheetPath));
        return false;
    }
    XlsWorkbook book;
    if (!book.open(sheetPath)) {
        toolkit::ShowInfo(stopped(book.error()));
        return false;
    }
    if (book.sheetCount() < kWaterUserSheet) {
        toolkit::ShowInfo(stopped(toolkit::cp1251("В файле ") + sheetPath +
                                  toolkit::cp1251(" меньше четырёх листов")));
        return false;
    }
    if (!book.selectSheet(kWaterUserSheet)) {
        toolkit::ShowInfo(stopped(book.error()));
        return false;
    }

    const toolkit::ImportWorkFolder work(directoriesFolder, kWorkFolderPrefix);
    const std::string table = work.path() + std::string(kInnTable);
    std::string fieldList(kInnFieldList);
    if (!toolkit::MaintainTable(1, table, fieldList, std::string(kInnTag), std::string(kInnTagKey),
                                true, true)) {
        return false;
    }
    {
        const SlotCloser closer;
        toolkit::SelectSlot(kImportSlot);
        if (!toolkit::OpenTable(table, std::string(kInnTag)) || !fillTable(book, sheetPath)) {
            return false;
        }
    }
    work.moveInPlace(std::string(kInnTable));
    return true;
}

}  // namespace

std::string spreadsheetName() {
    return toolkit::cp1251("ИНН.xls");
}

bool importDirectory(const std::string& directoriesFolder, const std::string& workingDirectory) {
    const std::string table = directoriesFolder + std::string(kInnTable);
    if (!storage::platform::exists(table) &&
        (!toolkit::mayWriteTables(
             directoriesFolder,
             toolkit::cp1251("загрузка справочника INN.DBF из ") + spreadsheetName() + " (NEW)") ||
         !buildFromSpreadsheet(directoriesFolder, workingDirectory))) {
        return false;
    }
    const std::string index = toolkit::indexFileName(table);
    if (!storage::platform::exists(index)) {
        if (!toolkit::mayWriteTables(directoriesFolder, toolkit::cp1251("построение индекса ") +
                                                            toolkit::fileNameOf(index))) {
            return false;
        }
        toolkit::BuildTag(table, std::string(kInnTag), std::string(kInnTagKey), 1);
    }
    return true;
}

}  // namespace partybook
