/*
 * Tests reading dd.mm.yyyy texts into dates, the fallback and error message on bad input, and
 * formatting dates back as text and as a sortable key.
 */
#include "toolkit/core/date_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"

namespace toolkit {
namespace {

using namespace std::chrono;

// Shortens the cases: date(2012, 3, 5) is 5 March 2012.
Date date(int y, unsigned m, unsigned d) {
    return Date{year(y), month(m), day(d)};
}

TEST(DateText, DateFromTextReadsValidDates) {
    struct Case {
        const char* name;
        const char* text;
        Date expected;
    };
    const std::vector<Case> cases = {
        {"plain", "05.03.2012", date(2012, 3, 5)},
        {"empty date mask", "  .  .    ", date(1, 1, 1)},
        {"empty text", "", date(1, 1, 1)},
        {"leading blanks", " 5. 3.2012", date(2012, 3, 5)},
        {"only the first 10 characters count", "05.03.2012xyz", date(2012, 3, 5)},
        {"29 February of a leap year", "29.02.2000", date(2000, 2, 29)},
        {"no dots: all is the year", "2012", date(2012, 1, 1)},
        {"short year", "01.02.12", date(12, 2, 1)},
    };
    for (const auto& c : cases) {
        // Any message shown while a valid date is read fails the test with the case's name.
        RecordingUi ui([&](const std::string& m) { ADD_FAILURE() << c.name << ": " << m; });
        ScopedUi installed(ui);
        EXPECT_EQ(DateFromText(c.text), c.expected) << c.name;
        EXPECT_TRUE(ui.messages().empty()) << c.name;
    }
}

TEST(DateText, DateFromTextFallsBackToNewYearOnFormatErrors) {
    // January 1 of the current year, the value every bad text is expected to give.
    const Date fallback{today().year(), January, day(1)};
    // A trailing blank fails while leading blanks pass, year 0 and 29 February 1900 are rejected,
    // and each text must produce exactly one error that names it.
    const std::vector<std::string> texts = {
        "31.02.2011", "29.02.1900", "00.01.2012", "01.13.2012",  "01.01.0000", "1x.01.2012",
        "1.1.2012 ",  "01.01.201 ", "aa.bb.cccc", "01.1.2.2012", "01.01.-5",
    };
    for (const auto& text : texts) {
        RecordingUi ui;
        ScopedUi installed(ui);
        EXPECT_EQ(DateFromText(text), fallback) << text;
        const std::vector<RecordedMessage> expected = {
            {MessageKind::Error, cp1251("Неверный формат даты ") + text}};
        EXPECT_EQ(ui.messages(), expected) << text;
    }
}

TEST(DateText, DateToTextAndKey) {
    EXPECT_EQ(DateToText(date(2012, 3, 5)), "05.03.2012");
    EXPECT_EQ(DateToKey(date(2012, 3, 5)), "20120305");
    EXPECT_EQ(DateToText(date(1, 1, 1)), "01.01.0001");
    // The key pads the year to four digits, so 987 gives "0987" and keys sort as the dates do.
    EXPECT_EQ(DateToKey(date(987, 12, 31)), "09871231");
    EXPECT_EQ(YearOfDate(date(2012, 3, 5)), 2012);
}

}  // namespace
}  // namespace toolkit
