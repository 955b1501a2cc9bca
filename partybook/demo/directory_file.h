#pragma once

#include <string>
#include <vector>

#include "partybook/core/water_user.h"

// A directory of water users written to disk the way the program's own table layer writes
// it: INN.DBF created from its field list with the DOS Cyrillic mark, the records appended
// in the order given, and tag IND of "inn.mdx" built on INN keeping every record (so
// records that share an INN are all in the tag). For the demonstration folder, the
// benchmarks and the tests.
namespace partybook::demo {

// Writes INN.DBF and "inn.mdx" into `folder` (Windows-1251, with a trailing separator),
// replacing tables of those names. Uses table slot `slot` while appending and closes it
// again. False when the table layer refused (it has shown its message then).
bool writeDirectory(const std::string& folder, const std::vector<WaterUser>& users, int slot = 10);

}  // namespace partybook::demo
