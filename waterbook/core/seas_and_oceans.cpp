/*
 * Builds the fixed seas-and-oceans records from a UTF-8 table, converting each code and name to
 * Windows-1251 when the records are made.
 */
#include "waterbook/core/seas_and_oceans.h"

#include "toolkit/core/cp1251.h"

namespace waterbook {
namespace {

struct SeaOrOcean {
    const char* id;    // UTF-8
    const char* name;  // UTF-8
};

// Entries are produced in array order; seaAndOceanRecords adds nothing and reorders nothing.
constexpr SeaOrOcean kSeasAndOceans[] = {
    {"00Б00000115000000000010", "Балтийское море"},
    {"00В00000115000000000010", "Черное море"},
    {"00Г00000115000000000010", "Азовское море"},
    {"00Д00000115000000000010", "Каспийское море"},
    {"00Ж00000115000000000010", "Беринговое море"},
    {"00З00000115000000000010", "Чукотское море"},
    {"00К00000115000000000010", "Восточно-Сибирское море"},
    {"00Л00000115000000000010", "Охотское море"},
    {"00М00000115000000000010", "Японское море"},
    {"00Н00000115000000000010", "Баренцево море"},
    {"00П00000115000000000010", "Белое море"},
    {"00Р00000115000000000010", "Море Лаптевых"},
    {"00С00000115000000000010", "Карское море"},
    {"00Т00000115000000000010", "Тихий океан"},
    {"00Ф00000115000000000010", "Северный Ледовитый океан"},
};

}  // namespace

std::vector<std::vector<std::string>> seaAndOceanRecords() {
    std::vector<std::vector<std::string>> records;
    for (const SeaOrOcean& sea : kSeasAndOceans) {
        // Each record has nine fields: the code, a blank, the name, three blanks, then "0" three
        // times.
        records.push_back(
            {toolkit::cp1251(sea.id), "", toolkit::cp1251(sea.name), "", "", "", "0", "0", "0"});
    }
    return records;
}

}  // namespace waterbook
