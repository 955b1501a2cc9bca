#pragma once

#include <string>
#include <string_view>

// Water-management sites. A site code has 12 characters, AA.BB.CC.DDD (dots at positions
// 3, 6 and 9): four levels of the site tree with 2, 2, 2 and 3 characters. The site text
// shown in the main window is the code, two blanks and the site's name (from position 15).
// The site key is the code without its dots: the first 9 characters of every water-body
// code of the site.
namespace waterbook {

inline constexpr int kSiteCodeLength = 12;

// The site text of a code and a name: code, two blanks, name.
std::string siteText(std::string_view siteCode, std::string_view name);

// The site key of a site text: its first 12 characters split at "." (FieldOf) with fields
// 1 to 4 joined; a text without dots gives its first 12 characters unchanged.
std::string siteKeyOfText(std::string_view siteText);

// Whether a site can be chosen: its last part (characters 10-12) lies between "001" and
// "999".
bool isChoosableSite(std::string_view siteCode);

}  // namespace waterbook
