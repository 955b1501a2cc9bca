#pragma once

#include <string>
#include <vector>

#include "waterbook/core/central_row.h"

// The new record of SVOGVR.DBF made from a row of the central database: the values of
// fields ID to NEW in table order (AppendRow fills fields by position):
//   ID CIPHER NAME OP PR IDSUBO, RUS "0", LEN (width 7, 1 decimal), AREA (width 10,
//   1 decimal), PL and NEW blank.
// Lengths and areas keep one decimal although the fields hold three.
namespace waterbook {

std::vector<std::string> importedRecord(const CentralRow& row);

}  // namespace waterbook
