/*
 * Runs the save command: it asks the UI services for a file, settles the format from the name's
 * ending and confirms replacing an existing file. It then builds the list under a busy cursor and
 * writes it with a progress report. Every failure after the choice becomes an error box and a
 * false result, so callers only see whether a file was written.
 */
#include "toolkit/core/list_export_save.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_export_csv.h"
#include "toolkit/core/list_export_xlsx.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/text_helpers.h"

namespace toolkit {

namespace {

bool endsWith(const std::string& text, const std::string& ending) {
    // Letter case is ignored through UpperCyr, so "LIST.CSV" is written as CSV.
    return text.size() >= ending.size() &&
           UpperCyr(text.substr(text.size() - ending.size())) == UpperCyr(ending);
}

// The folder the chooser opens in: the user's home folder, else the working directory.
std::string startFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return storage::text::utf8ToCp1251(home);
    }
    return storage::text::utf8ToCp1251(std::filesystem::current_path().string());
}

// Ends the progress report however the writing ends.
class ProgressReport {
  public:
    ProgressReport() = default;
    // Runs on a throw from either writer too, so the progress report never stays open.
    ~ProgressReport() { ui().endProgress(); }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;
};

}  // namespace

std::string listFileFilter() {
    return cp1251("Книга Excel|*.xlsx|Текст CSV|*.csv");
}

ListFileFormat listFileFormatOf(std::string& path) {
    if (endsWith(path, ".csv")) {
        return ListFileFormat::Csv;
    }
    if (!endsWith(path, ".xlsx")) {
        // Example: "report" becomes "report.xlsx", and "report.txt" becomes "report.txt.xlsx".
        path += ".xlsx";
    }
    return ListFileFormat::Xlsx;
}

void writeListFile(const ListExportTable& table, const std::string& path, ListFileFormat format) {
    const std::string stage = cp1251("Сохранение списка");
    ProgressReport report;
    const ExportProgress progress = [&](int percent) { ui().showProgress(stage, percent); };
    progress(0);
    if (format == ListFileFormat::Csv) {
        writeListCsv(table, path, progress);
    } else {
        writeListXlsx(table, path, progress);
    }
}

bool saveList(const std::function<ListExportTable()>& build, WindowHandle owner) {
    FileRequest request;
    request.initialFolder = startFolder();
    request.filter = listFileFilter();
    request.fileName = cp1251("Список.xlsx");
    request.kind = FileRequest::Kind::NewFile;
    request.owner = owner;
    std::optional<std::string> chosen = ui().chooseFile(request);
    // A name of only blanks is treated as a cancel.
    if (!chosen || TrimText(*chosen).empty()) {
        return false;
    }
    std::string path = *chosen;
    const ListFileFormat format = listFileFormatOf(path);
    std::error_code ignored;
    // This check runs after the ending is completed, so the question names the file actually
    // written. An error from the check counts as no file.
    if (std::filesystem::exists(storage::text::cp1251ToUtf8(path), ignored) &&
        !ui().confirm(cp1251("Файл ") + path + cp1251(" уже существует. Заменить его?"))) {
        return false;
    }
    try {
        ListExportTable table;
        {
            // The busy cursor ends before the progress report starts.
            BusyCursor busy;
            table = build();
        }
        writeListFile(table, path, format);
    } catch (const storage::DbfError& error) {
        ui().showError(cp1251("Список не сохранен: ") + engineErrorText(error));
        return false;
    } catch (const std::exception& error) {
        ui().showError(cp1251("Список не сохранен: ") + storage::text::utf8ToCp1251(error.what()));
        return false;
    }
    return true;
}

}  // namespace toolkit
