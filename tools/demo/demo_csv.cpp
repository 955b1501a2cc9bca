/*
 * Reads a semicolon-separated text file into rows keyed by the header's column names. Split cuts
 * one line into fields, and ReadCsv applies it to the header and then to each later line, turning
 * every value from UTF-8 into Windows-1251 while the column names stay as read.
 */
#include "tools/demo/demo_csv.h"

#include <fstream>
#include <stdexcept>

#include "storage/text/code_page.h"

namespace demo {
namespace {

// Fields separated by ";"; a field in double quotes may hold ";" and doubled quotes.
std::vector<std::string> Split(const std::string& line) {
    // Starts with one empty field, so an empty line gives one empty field and a trailing ";" gives
    // an empty last field. A quote outside quoting starts quoting, so a;"b;c";"d""e" gives a, b;c
    // and d"e.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::vector<CsvRow> ReadCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = Split(line);
    std::vector<CsvRow> rows;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = Split(line);
        if (fields.size() > header.size()) {
            throw std::runtime_error(path + ": line " + std::to_string(number) +
                                     " has more fields than the header");
        }
        CsvRow row;
        // Rows shorter than the header get empty values for the missing columns, so every row
        // holds a key for every header name.
        for (std::size_t i = 0; i < header.size(); ++i) {
            row[header[i]] = i < fields.size() ? storage::text::utf8ToCp1251(fields[i]) : "";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace demo
