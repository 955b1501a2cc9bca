/*
 * Builds site texts and site keys from site codes and checks whether a site code can be chosen.
 */
#include "waterbook/core/site_code.h"

#include "toolkit/core/text_helpers.h"

namespace waterbook {

std::string siteText(std::string_view siteCode, std::string_view name) {
    return std::string(siteCode) + "  " + std::string(name);
}

std::string siteKeyOfText(std::string_view siteText) {
    // substr clamps, so a text shorter than 12 characters is split as a whole.
    const std::string_view code = siteText.substr(0, kSiteCodeLength);
    std::string key;
    for (int field = 1; field <= 4; ++field) {
        key += toolkit::FieldOf(code, field, '.');
    }
    return key;
}

bool isChoosableSite(std::string_view siteCode) {
    if (siteCode.size() < kSiteCodeLength) {
        return false;
    }
    const std::string_view last = siteCode.substr(9, 3);
    return last >= "001" && last <= "999";
}

}  // namespace waterbook
