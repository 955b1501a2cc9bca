/*
 * Builds and splits the settings dialog's office lines. A line is a name padded to 80 characters
 * followed by a code, and the administration and division lists are both filtered from the full
 * list by comparing two-character slices of that code.
 */
#include "toolkit/core/conf_offices.h"

#include "toolkit/core/text_helpers.h"

namespace toolkit {
namespace {

std::string_view codePart(std::string_view line, std::size_t from) {
    // A line too short for both characters gives an empty view, which never equals "00"; for
    // example, an 81-character line gives an empty part at 80.
    return from + 2 <= line.size() ? line.substr(from, 2) : std::string_view();
}

}  // namespace

std::string officeLine(std::string_view name, std::string_view code) {
    return PadRight(name, 80) + std::string(code);
}

bool isAdministrationLine(std::string_view line) {
    return codePart(line, 82) == "00";
}

std::vector<std::string> administrationLines(const std::vector<std::string>& fullList) {
    std::vector<std::string> lines;
    for (const std::string& line : fullList) {
        if (isAdministrationLine(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> divisionLines(const std::vector<std::string>& fullList,
                                       std::string_view administrationLine) {
    const std::string_view administration = codePart(administrationLine, 80);
    std::vector<std::string> lines;
    for (const std::string& line : fullList) {
        if (codePart(line, 80) == administration && !isAdministrationLine(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace toolkit
