/*
 * Builds the export table of the main list: each row list entry gives its code, name and GVK code
 * directly, and the other detail columns come from seeking that code in the records; the second
 * overload supplies records over table slot 1.
 */
#include "waterbook/core/list_export_rows.h"

#include <algorithm>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "waterbook/core/code_names.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/slot_records.h"
#include "waterbook/core/water_body_code.h"

namespace waterbook {

namespace {

const char* const kHeader[] = {
    "Код",         "Наименование", "Код ГВК", "Категория ВО",   "Тип ВО",       "№ тома",
    "Версия тома", "Номер ВО",     "Доп",     "Местоположение", "Куда впадает", "Новый",
};

// Without a name the code stands alone, for example a type code the type list lacks.
std::string codeAndName(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + "  " + name;
}

}  // namespace

toolkit::ListExportTable waterBodyListTable(const std::vector<std::string>& rows,
                                            WaterBodyRecords& records,
                                            const std::string& siteText) {
    toolkit::ListExportTable table;
    table.title = toolkit::TrimText(siteText);
    for (const char* caption : kHeader) {
        table.header.push_back(toolkit::cp1251(caption));
    }
    // Paper prints only code, name and GVK code; the spreadsheet gets all twelve columns.
    table.printedColumns = {0, 1, 2};
    table.rows.reserve(rows.size());
    for (const std::string& entry : rows) {
        const std::string code = codeOfEntry(entry);
        // An entry holds the name in its first kNameWidth characters, then the code of
        // kWaterBodyCodeLength characters, then the GVK code; a shorter entry gives an empty GVK
        // column.
        std::vector<std::string> row = {
            code,
            toolkit::TrimText(entry.substr(0, std::min<std::size_t>(entry.size(), kNameWidth))),
            entry.size() > kNameWidth + kWaterBodyCodeLength
                ? toolkit::TrimText(entry.substr(kNameWidth + kWaterBodyCodeLength))
                : std::string(),
        };
        // Padding to twelve columns leaves the details empty when the code is empty or not found.
        row.resize(std::size(kHeader));
        if (!code.empty() && records.seek(code)) {
            const WaterBodyCode parts = splitWaterBodyCode(code);
            row[3] = codeAndName(parts.category, categoryName(parts.category));
            row[4] = codeAndName(parts.type, typeName(parts.type));
            row[5] = parts.volumeNumber;
            row[6] = parts.volumeVersion;
            row[7] = parts.number;
            row[8] = parts.extra;
            row[9] = records.field("OP");
            row[10] = records.field("PR");
            row[11] = records.field("NEW") == "N" ? toolkit::cp1251("Новый") : std::string();
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

toolkit::ListExportTable waterBodyListTable(const std::vector<std::string>& rows,
                                            const std::string& siteText) {
    SlotRecords records;
    return waterBodyListTable(rows, records, siteText);
}

}  // namespace waterbook
