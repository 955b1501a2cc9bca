/*
 * Reads only the first argument: exactly "NEW" sets buildAllowed, and that same argument is still
 * split at commas into site text and list kind.
 */
#include "waterbook/core/command_line.h"

#include "toolkit/core/text_helpers.h"

namespace waterbook {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    if (arguments.empty()) {
        return result;
    }
    const std::string& argument = arguments.front();
    result.buildAllowed = argument == "NEW";
    result.siteText = toolkit::FieldOf(argument, 1, ',');
    result.listKind = toolkit::FieldOf(argument, 2, ',');
    return result;
}

}  // namespace waterbook
