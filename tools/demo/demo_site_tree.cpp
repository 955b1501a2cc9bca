/*
 * Produces the lines of the site-tree text file. SiteTreeLines puts every named code, every
 * referenced site code and all their dotted prefixes into one sorted set, whose string order
 * places each parent before its descendants. It then writes each code, indented by its dot count,
 * with its given name or one from MadeUpName. Node 21 is always present with a fixed name, and a
 * group 00 of seas, with site codes cut out by SiteCodeOf, is appended after all other nodes.
 */
#include "tools/demo/demo_site_tree.h"

#include <set>
#include <utility>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "waterbook/core/seas_and_oceans.h"

namespace demo {
namespace {

using toolkit::cp1251;

// The parents and the code itself: "01.02.03.004" gives 01, 01.02, 01.02.03, 01.02.03.004.
std::vector<std::string> CodeAndParents(const std::string& code) {
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '.') {
            codes.push_back(code.substr(0, i));
        }
    }
    codes.push_back(code);
    return codes;
}

int LevelOf(const std::string& code) {
    int level = 0;
    for (char c : code) {
        level += c == '.' ? 1 : 0;
    }
    return level;
}

std::string MadeUpName(const std::string& code) {
    static const char* const kinds[] = {"Бассейновый округ", "Бассейн", "Подбассейн", "Участок"};
    const int level = LevelOf(code);
    std::string name = cp1251(kinds[level < 4 ? level : 3]);
    name.append(" ").append(code).append(cp1251(" [условное название]"));
    return name;
}

std::string Line(const std::string& code, const std::string& name) {
    std::string line(static_cast<std::size_t>(LevelOf(code)), '\t');
    line.append(code).append("  ").append(name);
    return line;
}

}  // namespace

std::string SiteCodeOf(const std::string& code) {
    std::string site;
    // Takes the fixed slices 0–1, 2–3, 4–5 and 6–8 and joins them with dots, so a code starting
    // 010203004 gives 01.02.03.004. A code shorter than six characters makes append throw
    // std::out_of_range.
    for (const auto& [from, count] : {std::pair{0, 2}, {2, 2}, {4, 2}, {6, 3}}) {
        if (!site.empty()) {
            site += '.';
        }
        site.append(code, static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    }
    return site;
}

std::vector<std::string> SiteTreeLines(const std::map<std::string, std::string>& named,
                                       const std::vector<std::string>& sites) {
    std::set<std::string> codes;
    for (const auto& [code, name] : named) {
        for (const std::string& part : CodeAndParents(code)) {
            codes.insert(part);
        }
    }
    for (const std::string& site : sites) {
        for (const std::string& part : CodeAndParents(site)) {
            codes.insert(part);
        }
    }
    codes.insert("21");
    std::vector<std::string> lines;
    for (const std::string& code : codes) {  // code order is tree order
        const auto found = named.find(code);
        // A name that is blank after trimming counts as missing, but a non-blank name is kept
        // untrimmed.
        const bool hasName = found != named.end() && !toolkit::TrimText(found->second).empty();
        std::string name = hasName ? found->second : MadeUpName(code);
        if (code == "21") {
            name = cp1251("Демонстрационный округ [условное название]");
        }
        lines.push_back(Line(code, name));
    }
    lines.push_back(cp1251("00  Моря и океаны"));
    for (const std::vector<std::string>& sea : waterbook::seaAndOceanRecords()) {
        std::string line = "\t";  // the seas are sites right under their group
        line.append(SiteCodeOf(sea[0])).append("  ").append(sea[2]);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace demo
