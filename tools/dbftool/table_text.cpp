/*
 * Converts text between UTF-8 and a table's bytes, going through Windows-1251 in both directions.
 * For a DOS table, the 1251 text is further mapped to or from 866.
 */
#include "tools/dbftool/table_text.h"

#include "storage/text/code_page.h"

namespace dbftool {

// A code-page byte of 0 counts as DOS too, so an unmarked table is read and written as 866.
TableText::TableText(const storage::DbfTable& table)
    : dos_(table.languageDriver() == 0x26 || table.languageDriver() == 0) {}

std::string TableText::toTable(std::string_view utf8) const {
    std::string text = storage::text::utf8ToCp1251(utf8);
    return dos_ ? storage::text::cp1251ToCp866(text) : text;
}

std::string TableText::fromTable(std::string_view stored) const {
    return storage::text::cp1251ToUtf8(dos_ ? storage::text::cp866ToCp1251(stored)
                                            : std::string(stored));
}

std::string toUtf8(std::string_view cp1251) {
    return storage::text::cp1251ToUtf8(cp1251);
}

std::string fromUtf8(std::string_view utf8) {
    return storage::text::utf8ToCp1251(utf8);
}

}  // namespace dbftool
