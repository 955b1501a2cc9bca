/*
 * Builds the whole CSV text in memory, converting each cell to UTF-8 and quoting it where needed.
 * The finished bytes then go to the export-file writer, so the target appears only complete.
 */
#include "toolkit/core/list_export_csv.h"

#include <fstream>
#include <stdexcept>

#include "storage/text/code_page.h"
#include "toolkit/core/list_export_file.h"

namespace toolkit {

namespace {

void appendCell(std::string& out, const std::string& cell) {
    const std::string text = storage::text::cp1251ToUtf8(cell);
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        // Example: a"b is written as "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += ';';
        }
        appendCell(out, cells[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string listCsvText(const ListExportTable& table, const ExportProgress& progress) {
    std::string out = "\xEF\xBB\xBF";
    appendLine(out, table.header);
    ExportProgressSteps steps(progress, table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        appendLine(out, table.rows[i]);
        // Progress counts rows turned into text; the disk write that follows is not reported.
        steps.rowDone(i + 1);
    }
    return out;
}

void writeListCsv(const ListExportTable& table, const std::string& path,
                  const ExportProgress& progress) {
    const std::string text = listCsvText(table, progress);
    writeExportFile(path, [&](const std::string& workPath) {
        std::ofstream file(workPath, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        // The stream's state after close covers a failed open, write or close. writeExportFile
        // then removes the work file and adds the file's name.
        if (!file) {
            throw std::runtime_error("write failed");
        }
    });
}

}  // namespace toolkit
