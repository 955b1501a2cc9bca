#pragma once

#include <map>
#include <string>
#include <vector>

// The demo data files: UTF-8 text, ";"-separated fields, a header line naming the columns.
namespace demo {

using CsvRow = std::map<std::string, std::string>;  // column -> value, Windows-1251

// The rows of a file, values turned into Windows-1251. Throws std::runtime_error naming the
// file when it cannot be read or a row has more fields than the header.
std::vector<CsvRow> ReadCsv(const std::string& path);

}  // namespace demo
