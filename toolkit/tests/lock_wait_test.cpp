// The patience the settings file gives the wait for another workstation's lock, and what the
// waiting box says.

#include "toolkit/core/lock_wait.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Missing, empty, negative and non-numeric values fall back to 60 s, and blanks around a number
// are ignored. Values above 3600, including one too large for any integer type, are held at 3600,
// while 0 is kept as it is.
TEST(LockWait, PatienceFromTheSettingsFile) {
    struct Case {
        const char* value;  // nullptr: no such key
        seconds expected;
    };
    const Case cases[] = {
        {nullptr, seconds(60)},  {"", seconds(60)},
        {"15", seconds(15)},     {" 5 ", seconds(5)},
        {"0", seconds(0)},       {"3600", seconds(3600)},
        {"7200", seconds(3600)}, {"99999999999999999999", seconds(3600)},
        {"-3", seconds(60)},     {"10s", seconds(60)},
        {"минута", seconds(60)},
    };
    test_support::TempFolder temp;
    for (const Case& each : cases) {
        // Each case builds the file afresh at the same path and removes it at the end, so a
        // LOCKWAIT from an earlier case never carries into the next.
        SettingsFile file(temp.path() + "/waterbook.ini");
        file.write("PATH", "SP", "/srv/d/");
        if (each.value != nullptr) {
            // The value is written in cp1251, as the file is read, so the Cyrillic case tests
            // non-numeric text and not an encoding mismatch.
            file.write("PATH", "LOCKWAIT", cp1251(each.value));
        }
        EXPECT_EQ(lockWaitPatience(file), each.expected)
            << (each.value != nullptr ? each.value : "(no key)");
        std::remove(file.path().c_str());
    }
}

TEST(LockWait, TheBoxNamesTheBusyFileAndHowLongItWaited) {
    struct Case {
        const char* file;
        milliseconds waited;
        const char* expected;
    };
    // Elapsed time is shown in whole seconds, rounded down: 2999 ms gives 2 and 500 ms gives 0.
    // The folder is dropped from the name. A .DBF is named a table and an .mdx an index, whatever
    // its letter case. Lines are separated by \r\n.
    const Case cases[] = {
        {"/srv/d/SVOGVR.DBF", milliseconds(2999),
         "Ожидание: таблица SVOGVR.DBF занята другой рабочей станцией или программой.\r\n"
         "Прошло 2 с из 60. \"Отмена\" прекращает ожидание."},
        {"/srv/d/INN.mdx", milliseconds(500),
         "Ожидание: индекс INN.mdx занят другой рабочей станцией или программой.\r\n"
         "Прошло 0 с из 60. \"Отмена\" прекращает ожидание."},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(storage::text::cp1251ToUtf8(lockWaitText(each.file, each.waited, seconds(60))),
                  each.expected);
    }
}

TEST(LockWait, ThePolicyWaitsAsLongAsTheSettingsSayAndAsksTheUiServices) {
    RecordingUi recorded;
    ScopedUi scoped(recorded);
    // The callback is counted from 0 and returns true only on the first call. So the hook's first
    // call goes on waiting and its second call stops.
    recorded.answerWaiting([](std::size_t call, const std::string&) { return call < 1; });
    const storage::DbfLockWaitPolicy policy = lockWaitPolicy(seconds(15));
    EXPECT_EQ(policy.patience, seconds(15));
    ASSERT_TRUE(policy.hook);
    EXPECT_TRUE(policy.hook("/srv/d/INN.DBF", milliseconds(600)));
    EXPECT_FALSE(policy.hook("/srv/d/INN.DBF", milliseconds(1200))) << "the user stopped it";
    ASSERT_EQ(recorded.waits().size(), 2u);
    // The recorded box text is exactly lockWaitText built with the policy's 15 s patience and the
    // elapsed time of that call.
    EXPECT_EQ(recorded.waits()[1], lockWaitText("/srv/d/INN.DBF", milliseconds(1200), seconds(15)));
}

}  // namespace
}  // namespace toolkit
