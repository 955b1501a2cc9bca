/*
 * Checks parseCommandLine, which reads only the first argument. The exact text "NEW" on its own
 * sets the build flag. Otherwise, the text before the first comma is the site and the text after
 * it is the kind, and any third field is dropped.
 */
#include "waterbook/core/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace waterbook {
namespace {

TEST(CommandLine, FirstArgumentGivesBuildFlagSiteAndKind) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        CommandLine expected;
    };
    // Each expected value reads as {build flag, site, kind}. "NEW" alone still fills the site with
    // "NEW", and the check for "NEW" is case-sensitive and needs no comma.
    const std::vector<Case> cases = {
        {"no argument", {}, {false, "", ""}},
        {"NEW", {"NEW"}, {true, "NEW", ""}},
        {"new in small letters is a site", {"new"}, {false, "new", ""}},
        {"NEW with a kind is a site", {"NEW,2"}, {false, "NEW", "2"}},
        {"site and kind", {"01.01.00.001,2"}, {false, "01.01.00.001", "2"}},
        {"seas", {"01.01.00.001,50"}, {false, "01.01.00.001", "50"}},
        {"site only", {"01.01.00.001"}, {false, "01.01.00.001", ""}},
        {"third field ignored", {"a,b,c"}, {false, "a", "b"}},
        {"only the first argument counts", {"01.01.00.001,1", "NEW"}, {false, "01.01.00.001", "1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommandLine(c.arguments), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace waterbook
