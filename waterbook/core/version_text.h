#pragma once

#include <optional>
#include <string>

// The text of the version box (right click on a free area of the main window).
namespace waterbook {

// "Версия программы 1.01 от 09.10.2012", followed, when the directory has its version
// record, by CR LF, "Версия справочника " and the record's KVO.
std::string versionBoxText(const std::optional<std::string>& directoryVersion);

}  // namespace waterbook
