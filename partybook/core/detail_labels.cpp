/*
 * Builds the detail label texts for one fixed-layout row of the row list. Each captioned label is
 * the Windows-1251 caption followed by the raw column slice, with its padding. The name has no
 * caption, and the error label is built from the letters found in the ERR column.
 */
#include "partybook/core/detail_labels.h"

#include "partybook/core/row_layout.h"
#include "toolkit/core/cp1251.h"

namespace partybook {
namespace {

std::string label(const char* utf8Caption, std::string_view row, RowColumn column) {
    return toolkit::cp1251(utf8Caption) + std::string(rowColumn(row, column));
}

// "Ошибки: ИНН, ОГРН" for the letters of the ERR column, in the order INN, OKPO, OGRN.
std::string failedChecks(std::string_view errors) {
    struct Check {
        const char* letter;
        const char* name;
    };
    // Each name carries its trailing ", ", so the final substr trims only the last separator.
    static constexpr Check kChecks[] = {{"И", "ИНН, "}, {"О", "ОКПО, "}, {"Г", "ОГРН, "}};
    std::string names;
    for (const auto& check : kChecks) {
        // A letter counts wherever it appears in ERR. The output order comes from this table, so
        // ERR holding "Г" and "И" gives "Ошибки: ИНН, ОГРН".
        if (errors.find(toolkit::cp1251(check.letter)) != std::string_view::npos) {
            names += toolkit::cp1251(check.name);
        }
    }
    // When no check letter is present, the error label is empty rather than a bare caption.
    if (names.empty()) {
        return {};
    }
    return toolkit::cp1251("Ошибки: ") + names.substr(0, names.size() - 2);
}

}  // namespace

DetailLabels detailLabelsOf(std::string_view row) {
    DetailLabels labels;
    labels.inn = label("ИНН: ", row, column::kInn);
    labels.okpo = label("ОКПО: ", row, column::kOkpo);
    labels.okpf = label("ОКПФ: ", row, column::kOkpf);
    labels.okfs = label("ОКФС: ", row, column::kOkfs);
    labels.okved = label("ОКВЭД: ", row, column::kOkved);
    labels.okonx = label("ОКОНХ: ", row, column::kOkonx);
    labels.ogrn = label("ОГРН: ", row, column::kOgrn);
    labels.legalAddress = label("Юридический адрес: ", row, column::kUadr);
    labels.actualAddress = label("Фактический адрес: ", row, column::kFadr);
    labels.kind = label("Тип: ", row, column::kTip);
    labels.name = std::string(rowColumn(row, column::kName));
    labels.errors = failedChecks(rowColumn(row, column::kErr));
    return labels;
}

}  // namespace partybook
