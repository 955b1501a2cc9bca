/*
 * Builds the version box's text from a fixed program line and, when given, the directory's
 * version.
 */
#include "waterbook/core/version_text.h"

#include "toolkit/core/cp1251.h"

namespace waterbook {

std::string versionBoxText(const std::optional<std::string>& directoryVersion) {
    std::string text = toolkit::cp1251("Версия программы 1.01 от 09.10.2012");
    if (directoryVersion) {
        // CR LF puts the directory's version on a line of its own.
        text += "\r\n" + toolkit::cp1251("Версия справочника ") + *directoryVersion;
    }
    return text;
}

}  // namespace waterbook
