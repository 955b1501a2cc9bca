#pragma once

#include <string>
#include <string_view>
#include <vector>

// The offices as the settings dialog and the details form list them: one work entry per
// item of the office list, the name padded to 80 characters followed by the 4-digit code.
//
//   POSITIONS  CONTENT
//   1-80       office name, padded with blanks
//   81-82      administration code
//   83-84      division code, "00" for the administration itself
namespace partybook {

// The work entries of all 95 offices, in the order of the office list.
const std::vector<std::string>& officeEntries();

std::string_view entryAdministrationCode(std::string_view entry);
std::string_view entryOfficeCode(std::string_view entry);

// The entries of the administrations ("..00"), in list order.
std::vector<std::string> administrationEntries();

// The divisions of the administration with the given 2-digit code, in list order.
std::vector<std::string> divisionEntries(std::string_view administrationCode);

}  // namespace partybook
