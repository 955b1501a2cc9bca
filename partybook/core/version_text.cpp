/*
 * Builds the version box text from the fixed program version and, when the directory can be
 * searched, the NAME of INN.DBF's version record.
 */
#include "partybook/core/version_text.h"

#include "partybook/core/row_source.h"
#include "partybook/core/water_user.h"
#include "toolkit/core/cp1251.h"

namespace partybook {

std::string versionBoxText(RowSource* directory) {
    std::string text = toolkit::cp1251("Версия программы 1.02 от 08.11.2012");
    if (directory != nullptr && directory->seekKey(kVersionInn)) {
        text += "\r\n" + toolkit::cp1251("Версия справочника ") + directory->fieldText("NAME");
    }
    return text;
}

}  // namespace partybook
