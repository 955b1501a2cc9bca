/*
 * Returns a non-blank CONNECT setting unchanged and untrimmed. Otherwise it builds the FreeTDS
 * string from SERVER (falling back to the server's host) and the catalogue. LOGIN and WSID are
 * added only when non-empty, unquoted, and the string ends with a semicolon.
 */
#include "waterbook/core/central_connection.h"

#include "toolkit/core/text_helpers.h"

namespace waterbook {

std::string centralConnectionString(const toolkit::SettingsFile& settings,
                                    const CentralServer& server) {
    const std::string connect = settings.read(kSqlSection, "CONNECT", "");
    if (!toolkit::TrimText(connect).empty()) {
        return connect;
    }
    std::string result =
        "Driver={FreeTDS};Server=" + settings.read(kSqlSection, "SERVER", server.host) +
        ";Database=" + toolkit::UpperCyr(server.catalogue) + ";Trusted_Connection=Yes";
    const std::string login = settings.read(kSqlSection, "LOGIN", "");
    if (!login.empty()) {
        result += ";UID=" + login;
    }
    const std::string workstation = settings.read(kSqlSection, "WSID", "");
    if (!workstation.empty()) {
        result += ";WSID=" + workstation;
    }
    return result + ";";
}

}  // namespace waterbook
