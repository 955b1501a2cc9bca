/*
 * Fills the detail labels of a selected list row: the row's code is split into its parts, category
 * and type get their names from the code lists, and location, mouth, GVK code and new mark come
 * from the table record found by that code.
 */
#include "waterbook/core/detail_labels.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "waterbook/core/code_names.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/water_body_code.h"

namespace waterbook {

std::optional<DetailLabels> showDetails(WaterBodyRecords& records, const std::string& entry) {
    const std::string code = codeOfEntry(entry);
    // The seek leaves records on this record, so every field read below belongs to it.
    if (!records.seek(code)) {
        toolkit::ShowInfo(toolkit::cp1251("Что-то не то 2 !!!"));
        return std::nullopt;
    }
    const WaterBodyCode parts = splitWaterBodyCode(code);
    using toolkit::cp1251;
    DetailLabels labels;
    labels.category =
        cp1251("Код категории ВО: ") + parts.category + "  " + categoryName(parts.category);
    labels.type = cp1251("Код типа ВО: ") + parts.type + "  " + typeName(parts.type);
    labels.volumeNumber = cp1251("№ тома Росгидромета: ") + parts.volumeNumber;
    labels.volumeVersion = cp1251("Версия тома Росгидромета: ") + parts.volumeVersion;
    labels.number = cp1251("Номер водного объекта: ") + parts.number;
    labels.extra = cp1251("Доп: ") + parts.extra;
    labels.location = cp1251("Местоположение: ") + records.field("OP");
    labels.mouth = cp1251("Куда впадает: ") + records.field("PR");
    labels.gvkCode = cp1251("Код ГВК: ") + records.field("KVO");
    // Only the exact value "N" of field NEW marks the body as new; any other value leaves the
    // label empty.
    labels.newMark = records.field("NEW") == "N" ? cp1251("Новый") : std::string();
    return labels;
}

}  // namespace waterbook
