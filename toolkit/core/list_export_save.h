#pragma once

#include <functional>
#include <string>

#include "toolkit/core/list_export_table.h"
#include "toolkit/core/ui_services.h"

// "Сохранить список…": the user chooses a file through the UI services, the list goes to it
// as an ".xlsx" workbook or, for a name ending in ".csv", as a ".csv" file; a name without
// either ending gets ".xlsx". An existing file is replaced only after a Yes. The writing
// shows its progress; a failure is shown as an error box.
namespace toolkit {

// The file types the chooser offers.
std::string listFileFilter();

// The format a chosen name is written in, and the name with its ending completed.
enum class ListFileFormat { Xlsx, Csv };
ListFileFormat listFileFormatOf(std::string& path);

// Writes `table` to `path` in `format`, reporting progress through the UI services.
// Throws std::runtime_error when the file cannot be written.
void writeListFile(const ListExportTable& table, const std::string& path, ListFileFormat format);

// The whole command: `build` makes the list as it is shown once a file is chosen. True when
// a file was written.
bool saveList(const std::function<ListExportTable()>& build, WindowHandle owner = nullptr);

}  // namespace toolkit
