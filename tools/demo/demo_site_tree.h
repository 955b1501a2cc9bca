#pragma once

#include <map>
#include <string>
#include <vector>

// The site tree of the demo folder ("VHU.tvf"): the named nodes of vhu.csv, every site the
// water objects refer to with its parents, made-up names where the data has none, and the
// group of seas and oceans after 21 top-level nodes.
namespace demo {

// The site code (AA.BB.CC.DDD) of a water-body code.
std::string SiteCodeOf(const std::string& waterBodyCode);

// The lines of "VHU.tvf" without their line ends, Windows-1251: a tab per level below the
// top, then the code, two blanks and the name. `named` maps codes to names (empty names
// count as missing); `sites` are the site codes the table refers to.
std::vector<std::string> SiteTreeLines(const std::map<std::string, std::string>& named,
                                       const std::vector<std::string>& sites);

}  // namespace demo
