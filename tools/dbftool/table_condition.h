#pragma once

#include <string>
#include <vector>

#include "storage/dbf/dbf_table.h"

// What a table's file shows beyond its head (which the engine checks at open): the record
// count of the header against the records the file holds, a record cut short at the end,
// and deletion flags that are neither " " nor "*". The engine reads on through the first
// two (the count comes from the file size); pack refuses the third. check reports them all;
// info and dump warn of the first two. Texts in the tool's UTF-8.
namespace dbftool {

// The header's count against the file, and a cut record at the end.
std::vector<std::string> fileSizeProblems(const storage::DbfTable& table);

// Every record whose deletion flag is neither " " nor "*" (the first ones by number, then
// how many more).
std::vector<std::string> deletionFlagProblems(const storage::DbfTable& table);

// fileSizeProblems as warnings on standard error.
void warnOfFileSizeProblems(const storage::DbfTable& table);

}  // namespace dbftool
