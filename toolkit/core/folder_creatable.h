#pragma once

#include <string>

namespace toolkit {

// Whether this user may create files in `folder` (Windows-1251, with a trailing separator or
// empty for the current folder): a file of a name no program uses is created there and
// removed again. Work that builds files aside (an index rebuild, a restructure) asks first.
bool filesCreatableIn(const std::string& folder);

// "Переиндексация невозможна: нет права на создание файлов в папке FOLDER" and what to do.
std::string filesNotCreatableText(const std::string& action, const std::string& folder);

}  // namespace toolkit
