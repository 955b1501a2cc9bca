#include "waterbook/core/hand_off.h"

#include <fstream>
#include <stdexcept>

#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folders.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"
#include "waterbook/core/code_names.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/water_body_code.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

std::string Part(const std::string& text, std::size_t from, std::size_t count) {
    return from >= text.size() ? std::string() : text.substr(from, count);
}

}  // namespace

std::vector<std::string> ChoiceLines(WaterBodyRecords& records, const std::string& code,
                                     const std::string& siteText) {
    const WaterBodyCode parts = SplitWaterBodyCode(code);
    return {records.field("ID"),
            records.field("NVO"),
            Part(siteText, 0, 12),
            toolkit::TrimText(Part(siteText, 14, 100)),
            parts.category,
            CategoryName(parts.category),
            parts.type,
            TypeName(parts.type),
            records.field("OP"),
            records.field("PR"),
            records.field("KVO"),
            records.field("VREM")};
}

std::vector<std::string> ExitLines() {
    return std::vector<std::string>(6);
}

std::string HandOffBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

void WriteHandOff(const std::string& workingDirectory, const std::vector<std::string>& lines) {
    const std::string path = workingDirectory + toolkit::kDirectorySeparator + kHandOffFile;
    const std::string bytes = HandOffBytes(lines);
    std::ofstream out(storage::platform::osPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error(toolkit::cp1251("Ошибка записи файла ") + path);
    }
}

namespace {

bool WriteOrReport(const std::string& workingDirectory, const std::vector<std::string>& lines) {
    try {
        WriteHandOff(workingDirectory, lines);
        return true;
    } catch (const std::exception& error) {
        toolkit::ui().showError(error.what());
        return false;
    }
}

}  // namespace

ChoiceOutcome HandOffRow(WaterBodyRecords& records, const std::string& row,
                         const std::string& siteText, const std::string& workingDirectory) {
    if (row.empty()) {
        // nothing chosen: an old choice must not stay in the file
        return WriteOrReport(workingDirectory, ExitLines()) ? ChoiceOutcome::NoSelection
                                                            : ChoiceOutcome::WriteFailed;
    }
    const std::string code = CodeOfVisibleRow(row);
    if (!records.seek(code)) {
        toolkit::ShowInfo(toolkit::cp1251("Что-то не то 1!!!"));
        return ChoiceOutcome::NotFound;
    }
    if (!WriteOrReport(workingDirectory, ChoiceLines(records, code, siteText))) {
        return ChoiceOutcome::WriteFailed;
    }
    return ChoiceOutcome::Written;
}

bool HandOffExit(const std::string& workingDirectory) {
    return WriteOrReport(workingDirectory, ExitLines());
}

}  // namespace waterbook
