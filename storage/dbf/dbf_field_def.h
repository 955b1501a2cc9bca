#pragma once

#include <cstdint>
#include <string>

namespace storage {

// One field of a table as the engine uses it: what its descriptor says, plus where the
// field lies in a record image. Index keys are computed from record bytes with these.
struct DbfFieldDef {
    std::string name;           // upper case, at most 10 characters
    char type = 'C';            // type letter: C N F D L M B G I T Y ...
    std::uint32_t offset = 0;   // first byte in the record (byte 0 is the deletion flag)
    std::uint32_t width = 0;    // bytes in the record
    std::uint8_t decimals = 0;  // decimal places (0 for C fields, whose high width byte it was)
};

}  // namespace storage
