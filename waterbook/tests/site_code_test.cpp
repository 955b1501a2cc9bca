/*
 * Table tests of the site code helpers: how siteKeyOfText reduces a site text to its key, where
 * siteText puts the name, and which codes isChoosableSite accepts.
 */
#include "waterbook/core/site_code.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/core/cp1251.h"

namespace waterbook {
namespace {

TEST(SiteCode, SiteKeyOfText) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
    };
    // Only the first 12 characters count, and the dots among them go. For example, "0101000.1 x.y"
    // keeps "0101000.1 x." and gives "01010001 x".
    const std::vector<Case> cases = {
        {"site text", siteText("01.01.00.001", toolkit::cp1251("р. Ока от истока")), "010100001"},
        {"bare code", "01.01.00.001", "010100001"},
        {"no dots: first 12 characters", "0101000011234567", "010100001123"},
        {"fewer levels", "01.01", "0101"},
        {"more dots than levels", "1.2.3.4.5.6", "1234"},
        {"dots only in the first 12 count", "0101000.1 x.y", "01010001 x"},
        {"empty", "", ""},
        {"command line NEW", "NEW", "NEW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(siteKeyOfText(c.text), c.key) << c.name;
    }
}

// The code, two blanks, then the name, so the name starts at index 14, the 15th character.
TEST(SiteCode, SiteTextPutsTheNameAtPosition15) {
    const std::string text = siteText("01.01.00.001", "Name");
    EXPECT_EQ(text, "01.01.00.001  Name");
    EXPECT_EQ(text.substr(14), "Name");
}

// The last part must be three digits from 001 to 999. Text after the code, as in the last case,
// does not change the answer.
TEST(SiteCode, OnlySitesWithALastPartFrom001To999CanBeChosen) {
    struct Case {
        const char* code;
        bool choosable;
    };
    const std::vector<Case> cases = {
        {"01.01.00.001", true}, {"01.01.00.999", true},  {"01.01.00.000", false},
        {"01.01.00", false},    {"01.01.00.A01", false}, {"01.01.00.001  Name", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isChoosableSite(c.code), c.choosable) << c.code;
    }
}

}  // namespace
}  // namespace waterbook
