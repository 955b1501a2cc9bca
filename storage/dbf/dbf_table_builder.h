#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/dbf/dbf_header.h"

namespace storage {

// The dialect a new table is written in; it decides the version byte of a table with
// memo fields and the kind of its memo file.
enum class DbfDialect { DBaseIII, DBaseIV, FoxPro };

// A field as the creator of a table asks for it.
struct DbfNewField {
    std::string name;
    char type = 'C';
    unsigned width = 0;
    unsigned decimals = 0;
};

// Creates new, empty tables:
//   - definitions with an empty name are skipped; names are upper-cased and cut to 10
//     characters, type letters upper-cased;
//   - D becomes width 8, L width 1, M B G width 10 (and call for a memo file); C keeps
//     its width (1-65535, low byte in descriptor byte 16, high byte in 17, decimals
//     ignored); other types keep width (1-255) and decimals (0-255);
//   - version 0x03, or with a memo field 0x83 / 0x8B / 0xF5 by dialect; header length
//     32 * fields + 33; record length 1 + widths; then 0x0D 0x1A.
class DbfTableBuilder {
  public:
    struct Image {
        std::vector<std::uint8_t> bytes;  // the whole new file
        bool needsMemo = false;
        std::uint8_t version = 0x03;
    };

    // The bytes of the new file (no I/O). Definitions that cannot be stored raise a
    // DbfError of kind Argument naming `fileName`.
    static Image image(const std::vector<DbfNewField>& fields, DbfDialect dialect,
                       const DbfStamp& stamp, const std::string& fileName);

    // Writes the new table (".DBF" added to a name without extension), replacing an
    // existing file of that name unless another program has it open ("Could not create
    // file %s"), and the empty memo file when a field needs one. Returns the full name.
    static std::string create(const std::string& fileName, const std::vector<DbfNewField>& fields,
                              DbfDialect dialect = DbfDialect::DBaseIII);

    // Parses a field list "ID,C,23,0;KVO,C,50,0;..." (name, type, width, decimals; items
    // ended by ";"). "Invalid field list %s" for an item it cannot read.
    static std::vector<DbfNewField> parseFieldList(const std::string& list);
};

}  // namespace storage
