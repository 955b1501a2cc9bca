#include "toolkit/core/conf_offices.h"

#include "toolkit/core/text_helpers.h"

namespace toolkit {
namespace {

std::string_view CodePart(std::string_view line, std::size_t from) {
    return from + 2 <= line.size() ? line.substr(from, 2) : std::string_view();
}

}  // namespace

std::string OfficeLine(std::string_view name, std::string_view code) {
    return PadRight(name, 80) + std::string(code);
}

bool IsAdministrationLine(std::string_view line) {
    return CodePart(line, 82) == "00";
}

std::vector<std::string> AdministrationLines(const std::vector<std::string>& fullList) {
    std::vector<std::string> lines;
    for (const std::string& line : fullList) {
        if (IsAdministrationLine(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> DivisionLines(const std::vector<std::string>& fullList,
                                       std::string_view administrationLine) {
    const std::string_view administration = CodePart(administrationLine, 80);
    std::vector<std::string> lines;
    for (const std::string& line : fullList) {
        if (CodePart(line, 80) == administration && !IsAdministrationLine(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace toolkit
