/*
 * Tests the conversions between doubles and text. NumberToText right-aligns a number at a fixed
 * count of decimals, rounding half away from zero, and has styles for an exact zero.
 * NumberToDigits pads on the left with zeros. NumberFromText parses typed text and reports a bad
 * format as an error through the installed UI services. Each parsing case installs its own
 * RecordingUi with ScopedUi, so a message is checked against the case that caused it.
 */
#include "toolkit/core/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"

namespace toolkit {
namespace {

TEST(NumberText, NumberToText) {
    struct Case {
        const char* name;
        double number;
        int width;
        int decimals;
        ZeroStyle zero;
        const char* expected;
    };
    // A zero style is chosen from the number, not from the rounded text: 0.001 still prints
    // "0.00". The dash sits at index width/2, so width 4 gives "  - " and width 5 gives "  -  ".
    // 2.345 gives 2.35 even though its binary value lies just below, and -0.004 rounds to "0.00"
    // with no sign. Text wider than the width is never cut.
    const std::vector<Case> cases = {
        {"fixed point right-aligned", 12.5, 7, 1, ZeroStyle::Digits, "   12.5"},
        {"no decimals", 3, 2, 0, ZeroStyle::Digits, " 3"},
        {"zero as digits", 0, 6, 2, ZeroStyle::Digits, "  0.00"},
        {"zero as blanks", 0, 4, 0, ZeroStyle::Blank, "    "},
        {"zero as dash", 0, 4, 0, ZeroStyle::Dash, "  - "},
        {"dash in odd width", 0, 5, 0, ZeroStyle::Dash, "  -  "},
        {"styles leave non-zero alone", 0.001, 6, 2, ZeroStyle::Blank, "  0.00"},
        {"negative zero has no sign", -0.0, 3, 0, ZeroStyle::Digits, "  0"},
        {"rounds to zero without sign", -0.004, 5, 2, ZeroStyle::Digits, " 0.00"},
        {"too wide keeps all characters", 123456, 3, 0, ZeroStyle::Digits, "123456"},
        {"half away from zero", 2.5, 1, 0, ZeroStyle::Digits, "3"},
        {"negative half away from zero", -0.125, 0, 2, ZeroStyle::Digits, "-0.13"},
        {"decimal half of a binary value", 2.345, 0, 2, ZeroStyle::Digits, "2.35"},
        {"carry into a new digit", 9.996, 0, 2, ZeroStyle::Digits, "10.00"},
        {"small fraction padded", 0.05, 0, 3, ZeroStyle::Digits, "0.050"},
        {"below half of the last decimal", 0.04, 0, 1, ZeroStyle::Digits, "0.0"},
        {"distance from the mouth", 1234.56, 8, 2, ZeroStyle::Digits, " 1234.56"},
        {"large number", 1e20, 0, 0, ZeroStyle::Digits, "100000000000000000000"},
        {"negative", -45.5, 7, 1, ZeroStyle::Digits, "  -45.5"},
        {"negative decimals count as 0", 7.4, 2, -3, ZeroStyle::Digits, " 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberToText(c.number, c.width, c.decimals, c.zero), c.expected) << c.name;
    }
}

TEST(NumberText, NumberToDigits) {
    EXPECT_EQ(NumberToDigits(3, 2, 0), "03");
    EXPECT_EQ(NumberToDigits(45, 7, 0), "0000045");
    // The zeros go in front of the whole text, sign included, so -3 in width 4 becomes "00-3".
    EXPECT_EQ(NumberToDigits(-3, 4, 0), "00-3") << "the sign stays where it stands";
    EXPECT_EQ(NumberToDigits(0, 2, 0), "00");
    EXPECT_EQ(NumberToDigits(1.5, 5, 1), "001.5");
    EXPECT_EQ(NumberToDigits(123, 2, 0), "123");
}

TEST(NumberText, NumberFromText) {
    struct Case {
        const char* name;
        const char* text;
        double expected;
    };
    // Blanks are removed and a comma is read as the decimal point, so "1 234,5" parses as 1234.5.
    // Empty text gives 0 without a message.
    const std::vector<Case> cases = {
        {"blank inside, comma as decimal mark", "1 234,5", 1234.5},
        {"empty text", "", 0},
        {"point", "12.75", 12.75},
        {"sign and exponent", "-1.5E2", -150},
        {"plus sign", "+7", 7},
        {"leading point", ".5", 0.5},
        {"trailing point", "3.", 3},
    };
    for (const auto& c : cases) {
        // Any message fails the test at once, with the case's name attached.
        RecordingUi ui([&](const std::string& m) { ADD_FAILURE() << c.name << ": " << m; });
        ScopedUi installed(ui);
        EXPECT_DOUBLE_EQ(NumberFromText(c.text), c.expected) << c.name;
        EXPECT_TRUE(ui.messages().empty()) << c.name;
    }
}

TEST(NumberText, NumberFromTextReportsFormatErrorsWithTheCleanedText) {
    struct Case {
        const char* text;
        const char* cleaned;
    };
    // The reported text has blanks removed and commas turned into points ("1,2,3" becomes "1.2.3",
    // " - " becomes "-"), while a tab stays. Hexadecimal, "inf", a bare exponent and an
    // out-of-range 1e999 are all refused.
    const std::vector<Case> cases = {
        {"12a", "12a"}, {"1,2,3", "1.2.3"}, {" - ", "-"},   {"inf", "inf"},     {"0x1A", "0x1A"},
        {"1e", "1e"},   {"1 e 5x", "1e5x"}, {"\t1", "\t1"}, {"1e999", "1e999"},
    };
    for (const auto& c : cases) {
        RecordingUi ui;
        ScopedUi installed(ui);
        // The returned value is not checked; each case must raise exactly one error message.
        NumberFromText(c.text);
        const std::vector<RecordedMessage> expected = {
            {MessageKind::Error, cp1251("Неверный формат числа ") + c.cleaned}};
        EXPECT_EQ(ui.messages(), expected) << c.text;
    }
}

}  // namespace
}  // namespace toolkit
