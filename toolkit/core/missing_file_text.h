#pragma once

#include <string>

namespace toolkit {

// What keeps a table of the directories folder from being found, naming the folder: "Папка
// не найдена: FOLDER" when the folder itself is missing (or is no folder), "В папке FOLDER
// нет файла NAME" when only the file is; empty when the file is there. `folder` ends in the
// directory separator or is empty (the current folder); texts are Windows-1251.
std::string missingFileText(const std::string& folder, const std::string& fileName);

}  // namespace toolkit
