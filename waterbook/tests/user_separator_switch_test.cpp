// The user's regional decimal separator over runs of the start-up and the shutdown, against
// a stand-in for the user's setting that behaves as the registry routines do.

#include "waterbook/core/user_separator_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace waterbook {
namespace {

// The user's "sDecimal" and every value written to it.
struct UserSetting {
    explicit UserSetting(std::string start) : value(std::move(start)) {}

    std::string value;
    std::vector<std::string> writes;

    UserSeparatorSwitch::Setting access() {
        return {[this] {
                    if (value != ",") {
                        return false;
                    }
                    write(".");
                    return true;
                },
                [this] { write(","); }};
    }
    void write(const std::string& separator) {
        value = separator;
        writes.push_back(separator);
    }
};

TEST(UserSeparatorSwitch, ACommaIsAPointUntilTheShutdownEvenWhenTheStartUpRunsAgain) {
    UserSetting user{","};
    UserSeparatorSwitch separator(user.access());
    separator.afterStartUp();
    EXPECT_EQ(user.value, ".");
    separator.afterStartUp();  // after a save in the settings dialog: finds "."
    separator.afterStartUp();
    EXPECT_EQ(user.value, ".");
    separator.atShutdown();
    EXPECT_EQ(user.value, ",") << "the first run's switch is undone";
    separator.atShutdown();
    EXPECT_EQ(user.writes, (std::vector<std::string>{".", ","})) << "each change once";
}

TEST(UserSeparatorSwitch, AnyOtherValueIsNeverWritten) {
    for (const std::string value : {".", " ", ",,", ""}) {
        UserSetting user{value};
        UserSeparatorSwitch separator(user.access());
        separator.afterStartUp();
        separator.afterStartUp();
        separator.atShutdown();
        EXPECT_EQ(user.value, value);
        EXPECT_TRUE(user.writes.empty()) << "'" << value << "'";
    }
}

TEST(UserSeparatorSwitch, AStartUpThatNeverEndedAndAShutdownChangeNothing) {
    UserSetting user{","};
    UserSeparatorSwitch separator(user.access());
    separator.atShutdown();  // the start-up stopped before its last step
    EXPECT_EQ(user.value, ",");
    EXPECT_TRUE(user.writes.empty());
}

}  // namespace
}  // namespace waterbook
