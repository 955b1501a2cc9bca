#pragma once

#include <string>

#include "toolkit/core/list_export_table.h"

// The list as an ".xlsx" workbook of one sheet: the header row in bold and frozen, every
// cell written as text in a text-formatted column (codes keep their leading zeros), each
// column as wide as its widest cell (within limits). Rows are streamed to the file as they
// are written, so memory does not grow with the list.
namespace toolkit {

// Writes the workbook `path` (Windows-1251, like every path in memory); the file appears
// only complete. Throws std::runtime_error naming the file when it cannot be written.
void writeListXlsx(const ListExportTable& table, const std::string& path,
                   const ExportProgress& progress = {});

}  // namespace toolkit
