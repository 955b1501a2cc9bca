/*
 * Skips argv[0] and converts each remaining argument; with argc of 1 or less the list is empty.
 */
#include "toolkit/core/program_arguments.h"

#include "storage/text/code_page.h"

namespace toolkit {

std::vector<std::string> programArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(storage::text::utf8ToCp1251(argv[i]));
    }
    return arguments;
}

}  // namespace toolkit
