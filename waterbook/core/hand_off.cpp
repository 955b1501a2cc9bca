/*
 * Writes the hand-off file for the program that started waterbook: handOffRow seeks the chosen
 * row's code and builds twelve lines from the record and the site text, or six empty lines when
 * nothing is chosen, and writeOrReport writes them, showing any write error instead of throwing.
 * writeHandOff turns an engine error into a std::runtime_error that names the path.
 */
#include "waterbook/core/hand_off.h"

#include <stdexcept>

#include "storage/platform/engine_error.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/hand_off_file.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"
#include "waterbook/core/code_names.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/water_body_code.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

// A site text of 10 characters gives its whole text as site code and an empty site name, where
// substr with a start past the end would throw.
std::string part(const std::string& text, std::size_t from, std::size_t count) {
    return from >= text.size() ? std::string() : text.substr(from, count);
}

}  // namespace

std::vector<std::string> choiceLines(WaterBodyRecords& records, const std::string& code,
                                     const std::string& siteText) {
    const WaterBodyCode parts = splitWaterBodyCode(code);
    return {records.field("ID"),
            records.field("NVO"),
            part(siteText, 0, 12),
            toolkit::TrimText(part(siteText, 14, 100)),
            parts.category,
            categoryName(parts.category),
            parts.type,
            typeName(parts.type),
            records.field("OP"),
            records.field("PR"),
            records.field("KVO"),
            records.field("VREM")};
}

std::vector<std::string> exitLines() {
    return std::vector<std::string>(6);
}

std::string handOffBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        // Every line, the last included, gets CR LF: six empty lines give 12 bytes, and no lines
        // give an empty string.
        bytes += "\r\n";
    }
    return bytes;
}

void writeHandOff(const std::string& workingDirectory, const std::vector<std::string>& lines) {
    const std::string path = workingDirectory + toolkit::kDirectorySeparator + kHandOffFile;
    try {
        toolkit::writeHandOffFile(path, handOffBytes(lines));
    } catch (const storage::DbfError&) {
        throw std::runtime_error(toolkit::cp1251("Ошибка записи файла ") + path);
    }
}

namespace {

bool writeOrReport(const std::string& workingDirectory, const std::vector<std::string>& lines) {
    try {
        writeHandOff(workingDirectory, lines);
        return true;
    } catch (const std::exception& error) {
        toolkit::ui().showError(error.what());
        return false;
    }
}

}  // namespace

ChoiceOutcome handOffRow(WaterBodyRecords& records, const std::string& row,
                         const std::string& siteText, const std::string& workingDirectory) {
    if (row.empty()) {
        // nothing chosen: an old choice must not stay in the file
        return writeOrReport(workingDirectory, exitLines()) ? ChoiceOutcome::NoSelection
                                                            : ChoiceOutcome::WriteFailed;
    }
    const std::string code = codeOfVisibleRow(row);
    // A code not found writes nothing, so the file keeps whatever it held before.
    if (!records.seek(code)) {
        toolkit::ShowInfo(toolkit::cp1251("Что-то не то 1!!!"));
        return ChoiceOutcome::NotFound;
    }
    if (!writeOrReport(workingDirectory, choiceLines(records, code, siteText))) {
        return ChoiceOutcome::WriteFailed;
    }
    return ChoiceOutcome::Written;
}

bool HandOffExit(const std::string& workingDirectory) {
    return writeOrReport(workingDirectory, exitLines());
}

}  // namespace waterbook
