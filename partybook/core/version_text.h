#pragma once

#include <string>

// The version box of the main window (right mouse button over its background).
namespace partybook {

class RowSource;

// "Версия программы 1.02 от 08.11.2012", followed, when `directory` (INN.DBF opened apart
// from the main list; null when it could not be opened) holds the version record, by CR LF,
// "Версия справочника " and the record's NAME.
std::string versionBoxText(RowSource* directory);

}  // namespace partybook
