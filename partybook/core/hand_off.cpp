/*
 * Builds the four-line answer, either from a chosen record or empty, and writes it under the fixed
 * name into a given folder.
 */
#include "partybook/core/hand_off.h"

#include "toolkit/core/folders.h"
#include "toolkit/core/hand_off_file.h"

namespace partybook {
namespace {

std::string line(std::string_view value) {
    // Only trailing blanks go: "AB  " gives "AB\r\n", and an all-blank or empty value gives an
    // empty line.
    const auto end = value.find_last_not_of(' ');
    const std::string_view kept =
        end == std::string_view::npos ? std::string_view{} : value.substr(0, end + 1);
    return std::string(kept) + "\r\n";
}

}  // namespace

std::string handOffText(const WaterUser& user) {
    return line(user.INN) + line(user.NAME) + line(user.TIP) + line(user.UADR);
}

std::string emptyHandOffText() {
    return "\r\n\r\n\r\n\r\n";
}

void writeHandOff(const std::string& folder, std::string_view text) {
    toolkit::writeHandOffFile(folder + toolkit::kDirectorySeparator + std::string(kHandOffFile),
                              text);
}

}  // namespace partybook
