#pragma once

#include <string>

#include "toolkit/core/ui_services.h"

namespace toolkit {

// Opens the file-open dialog in the folder of `startPath` with the filter "Выполняемые|*.EXE|
// Dbase|*.DBF;*.DBT;*.MDX|TST|*.TST|REZ|*.REZ" and its pair `filterNumber` (from 1) selected and
// `pattern` in the file-name box. With the pattern "Default" the result is the folder of the chosen
// file with a trailing separator; with any other pattern, which is also offered as the last filter
// pair "File", the chosen file's full name. Cancelling gives `startPath` unchanged. The current
// directory of the process is the same afterwards; failing to restore it throws
// std::filesystem::filesystem_error.
std::string ChooseFile(const std::string& startPath, int filterNumber, WindowHandle owner,
                       const std::string& pattern);

}  // namespace toolkit
