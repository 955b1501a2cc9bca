#pragma once

#include <string>
#include <vector>

// The first command-line argument of waterbook.
//   "NEW"                 build SVOGVR.DBF when it is missing; otherwise like any other
//                         argument, so the site text becomes "NEW"
//   "site,kind"           the site text (a site text or a bare 12-character site code) and
//                         the list kind
//   nothing               empty site and kind: the list stays empty until a site is picked
namespace waterbook {

// List kinds; any other kind puts no restriction on the list.
inline constexpr const char* kStandingWaters = "1";
inline constexpr const char* kWatercourses = "2";
inline constexpr const char* kSeas = "50";  // the site picker opens at start

struct CommandLine {
    bool buildAllowed = false;  // the argument is exactly "NEW"
    std::string siteText;       // FieldOf(argument, 1, ",")
    std::string listKind;       // FieldOf(argument, 2, ",")

    bool operator==(const CommandLine&) const = default;
};

// From the program's arguments after its name, Windows-1251; only the first one counts.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace waterbook
