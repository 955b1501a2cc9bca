#pragma once

#include <string>
#include <vector>

// The fifteen seas and oceans added to SVOGVR.DBF after every import, in this order. Each
// code is site key "00", a letter, "000001"; category "1"; type "50"; volume "00"; version
// "0"; number "0000001"; extra digit "0".
namespace waterbook {

// The records (fields ID to AREA: ID, NVO, RUS "0", LEN "0", AREA "0", others blank), in
// Windows-1251.
std::vector<std::vector<std::string>> seaAndOceanRecords();

}  // namespace waterbook
