#pragma once

#include <string_view>

// Ties a row of the row list back to its record: several records may share an INN (the
// same water user under other names or in other offices), so the INN is sought first,
// then the name without regard to case, then the exact name and office among the next
// records of that INN.
namespace partybook {

class RowSource;

enum class LocateResult {
    Found,     // the record is the current record of the source
    NoRecord,  // no record of the row's INN with the row's name in any letter case
    NoOffice,  // such records, but none of the row's exact name and office among them
};

LocateResult locateRecord(RowSource& source, std::string_view row);

}  // namespace partybook
