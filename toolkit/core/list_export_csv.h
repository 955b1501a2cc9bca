#pragma once

#include <string>

#include "toolkit/core/list_export_table.h"

// The list as a ".csv" file the way Russian spreadsheet programs open one: UTF-8 with a
// byte-order mark, cells separated by ";", lines ended by CR LF, the header first. A cell
// holding ";", a quote or a line break is put in quotes, its quotes doubled.
namespace toolkit {

// The whole file's bytes.
std::string listCsvText(const ListExportTable& table, const ExportProgress& progress = {});

// Writes the file `path` (Windows-1251, like every path in memory); the file appears only
// complete. Throws std::runtime_error naming the file when it cannot be written.
void writeListCsv(const ListExportTable& table, const std::string& path,
                  const ExportProgress& progress = {});

}  // namespace toolkit
