#pragma once

#include <optional>
#include <string>
#include <string_view>

// The office code of a water user from the short name of its basin administration in the
// spreadsheet, through the administration table
// "АМУРБВУ,01;БАЙКАЛ,02;...;НОБВУ,15;" (short name, comma, 2-digit code).
namespace partybook {

// The upper-cased name (UpperCyr) is looked for anywhere in the table text, as a plain
// piece of text; where it is found, the second comma-separated field of the 30 characters
// from there gives the administration code, and the office is that code + "00"
// ("нвбву" gives "1400"). Nothing when the name is empty or not in the table.
std::optional<std::string> administrationOffice(std::string_view shortName);

}  // namespace partybook
