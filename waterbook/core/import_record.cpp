/*
 * Maps a central row to a new directory record by position; RUS is always "0", PL and NEW stay
 * blank, and the numbers become fixed-width text.
 */
#include "waterbook/core/import_record.h"

#include "toolkit/core/number_text.h"

namespace waterbook {

std::vector<std::string> importedRecord(const CentralRow& row) {
    return {row.id,
            row.cipher,
            row.name,
            row.op,
            row.pr,
            row.idsubo,
            "0",
            toolkit::NumberToText(row.len, 7, 1, toolkit::ZeroStyle::Digits),
            toolkit::NumberToText(row.area, 10, 1, toolkit::ZeroStyle::Digits),
            "",
            ""};
}

}  // namespace waterbook
