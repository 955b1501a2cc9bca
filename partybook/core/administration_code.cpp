/*
 * Maps the short name of a basin administration to a four-digit office code. It searches a fixed
 * Windows-1251 table of name,code entries for the name as a plain substring and appends "00" to
 * the two-digit code found there.
 */
#include "partybook/core/administration_code.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

const std::string& administrationTable() {
    static const std::string table = toolkit::cp1251(
        "АМУРБВУ,01;БАЙКАЛ,02;ВВБВУ,03;ВОБВУ,04;КУББВУ,10;ДБВУ,06;ДПБВУ,05;ЕБВУ,07;ЗКАСПБВУ,08;"
        "КАМБВУ,09;ЛЕНБВУ,11;МОБВУ,12;НВБВУ,14;НЛБВУ,13;НОБВУ,15;");
    return table;
}

// Thirty characters span the longest name, its comma and the two digits, and may also take in part
// of the following entries.
constexpr std::size_t kEntryWindow = 30;

}  // namespace

std::optional<std::string> administrationOffice(std::string_view shortName) {
    const std::string name = toolkit::UpperCyr(shortName);
    if (name.empty()) {
        return std::nullopt;
    }
    const std::string& table = administrationTable();
    // The first occurrence anywhere wins, so a fragment such as "БВУ" matches inside "АМУРБВУ" and
    // gives "0100".
    const std::size_t at = table.find(name);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // For "НВБВУ", the window holds "НВБВУ,14;НЛБВУ,13;...". Field 2 is "14;НЛБВУ", and its first
    // two characters give "1400".
    const std::string code = toolkit::FieldOf(table.substr(at, kEntryWindow), 2, ',');
    return code.substr(0, 2) + "00";
}

}  // namespace partybook
