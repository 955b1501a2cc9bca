#pragma once

#include <string>
#include <string_view>

#include "storage/dbf/dbf_table.h"

// Texts between the tool's UTF-8 and a table's bytes. A table whose code-page byte
// (header byte 29) is 0x26 or 0 stores DOS Cyrillic (866), as the directory programs'
// table layer writes it; any other table stores Windows Cyrillic (1251).
namespace dbftool {

class TableText {
  public:
    explicit TableText(const storage::DbfTable& table);
    explicit TableText(bool dosCodePage) : dos_(dosCodePage) {}

    bool dosCodePage() const { return dos_; }
    std::string toTable(std::string_view utf8) const;
    std::string fromTable(std::string_view stored) const;

  private:
    bool dos_;
};

// Windows-1251 (engine texts, paths) <-> UTF-8 (the tool's input and output).
std::string toUtf8(std::string_view cp1251);
std::string fromUtf8(std::string_view utf8);

}  // namespace dbftool
