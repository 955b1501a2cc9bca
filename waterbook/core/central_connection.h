#pragma once

#include <string>

#include "toolkit/core/settings_file.h"
#include "waterbook/core/main_window_state.h"

// The ODBC connection string of the central database of water objects, from section SQL of
// "waterbook.ini":
//   CONNECT  a complete ODBC connection string, used as it stands
//   SERVER   host name of the central server (default: the installation's server name)
//   LOGIN    login name of the installation (default: none)
//   WSID     workstation name of the installation (default: none)
// Without CONNECT the string names the FreeTDS driver, the server, the catalogue upper-cased
// and integrated security (the Windows or Kerberos account of the user); no password is ever
// part of it.
namespace waterbook {

inline constexpr const char* kSqlSection = "SQL";

std::string centralConnectionString(const toolkit::SettingsFile& settings,
                                    const CentralServer& server);

}  // namespace waterbook
