/*
 * Builds, once, one entry per office item: the name padded to 80 characters followed by the
 * 4-character code. It then filters these entries by code: administrations end in "00", and a
 * division shares its administration's first two characters.
 */
#include "partybook/core/office_entries.h"

#include "partybook/core/fixed_lists.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

std::vector<std::string> buildEntries() {
    std::vector<std::string> entries;
    for (const auto& item : officeItems()) {
        // For an item "0100 Name", substr(5, 80) takes the name after the separator and substr(0,
        // 4) the code "0100", giving an 84-character entry.
        entries.push_back(toolkit::PadRight(item.substr(5, 80), 80) + item.substr(0, 4));
    }
    return entries;
}

bool isAdministration(std::string_view entry) {
    // substr(2) of the 4-character code gives its last two characters.
    return entryOfficeCode(entry).substr(2) == "00";
}

}  // namespace

const std::vector<std::string>& officeEntries() {
    // A function-local static, built on first use.
    static const std::vector<std::string> entries = buildEntries();
    return entries;
}

std::string_view entryAdministrationCode(std::string_view entry) {
    return entry.substr(80, 2);
}

std::string_view entryOfficeCode(std::string_view entry) {
    return entry.substr(80, 4);
}

std::vector<std::string> administrationEntries() {
    std::vector<std::string> entries;
    for (const auto& entry : officeEntries()) {
        if (isAdministration(entry)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<std::string> divisionEntries(std::string_view administrationCode) {
    std::vector<std::string> entries;
    for (const auto& entry : officeEntries()) {
        if (entryAdministrationCode(entry) == administrationCode && !isAdministration(entry)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace partybook
