#pragma once

#include <string>
#include <string_view>
#include <vector>

// The full administration list of the settings dialog: one line per basin administration
// (БВУ) or division (ОВР), the name padded to exactly 80 characters followed by the
// 4-character office code (positions from 1):
//
//   1-80    name, PadRight to 80
//   81-82   administration part of the code
//   83-84   division part; "00" for the administration itself
namespace toolkit {

std::string officeLine(std::string_view name, std::string_view code);

// Whether the line is an administration ("00" in characters 83-84).
bool isAdministrationLine(std::string_view line);

// The administration lines, in list order.
std::vector<std::string> administrationLines(const std::vector<std::string>& fullList);

// The divisions of the administration of `administrationLine`: lines with the same
// characters 81-82 that are not administrations, in list order.
std::vector<std::string> divisionLines(const std::vector<std::string>& fullList,
                                       std::string_view administrationLine);

}  // namespace toolkit
