#pragma once

#include <string>
#include <string_view>

// The water-body code: field ID of SVOGVR.DBF, 23 characters, all significant, no
// separators.
//
//   POSITIONS  WIDTH  MEANING
//   1-9        9      site key: the site code AA.BB.CC.DDD without its dots
//                     (seas: "00", a letter, "000001")
//   10         1      category, a code of the category list
//   11-12      2      type, a code of the type list; its first character is what the
//                     list kinds "1" and "2" select on
//   13-14      2      number of the survey volume, 01-99 (99: not in the volumes)
//   15         1      version of the survey volume, 0-9
//   16-22      7      number of the water body in the volume, leading zeros
//   23         1      extra digit, 0-9
//
// Every code starts with the site key of its site, so the rows of one site are one
// contiguous run in the order of tag IND.
namespace waterbook {

inline constexpr int kWaterBodyCodeLength = 23;

struct WaterBodyCode {
    std::string siteKey;        // 9
    std::string category;       // 1
    std::string type;           // 2
    std::string volumeNumber;   // 2
    std::string volumeVersion;  // 1
    std::string number;         // 7
    std::string extra;          // 1

    bool operator==(const WaterBodyCode&) const = default;
};

// The parts of a code; parts beyond the end of a shorter text are short or empty.
WaterBodyCode splitWaterBodyCode(std::string_view code);

// The 23-character code of its parts, each cut or padded with blanks to its width.
std::string joinWaterBodyCode(const WaterBodyCode& parts);

}  // namespace waterbook
