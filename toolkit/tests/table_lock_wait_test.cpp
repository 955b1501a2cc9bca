// A write that meets another program's lock on a shared table: it waits as long as the
// settings say, shows the wait through the UI services, goes on once the lock is let go,
// and fails naming the table when the user stops waiting or the patience runs out. The
// other program is a second open of the table (its locks are the system's own, which two
// opens in one process feel as two programs would).

#include <gtest/gtest.h>

#include <functional>

#include "storage/dbf/dbf_lock_wait.h"
#include "storage/dbf/dbf_table.h"
#include "storage/text/code_page.h"
#include "table_test_support.h"
#include "toolkit/core/lock_wait.h"
#include "toolkit/core/table_errors.h"

namespace toolkit {
namespace {

using table_test::closeAllSlots;
using table_test::rowsOf;
using test_support::TempFolder;

std::string utf8(const std::string& text) {
    return storage::text::cp1251ToUtf8(text);
}

TEST(TableLockWait, AWriteWaitsForAnotherProgramsLockAndTheUserMayStopIt) {
    struct Case {
        const char* name;
        const char* lockWait;  // LOCKWAIT of the settings file
        // what the user (or the other program) does at each report of the wait
        std::function<bool(std::size_t call, storage::DbfTable& other)> meanwhile;
        bool appended;
    };
    const Case cases[] = {
        {"the other program lets go", "60",
         [](std::size_t call, storage::DbfTable& other) {
             if (call == 1) {
                 other.unlockTable();
             }
             return true;
         },
         true},
        {"the user stops waiting", "60", [](std::size_t, storage::DbfTable&) { return false; },
         false},
        {"the patience runs out", "1", [](std::size_t, storage::DbfTable&) { return true; }, false},
    };
    for (const Case& each : cases) {
        TempFolder temp;
        const std::string path = temp.path() + "/INN.DBF";
        RecordingUi recorded;
        ScopedUi scoped(recorded);
        std::string fields = "INN,C,12,0;NAME,C,10,0;";
        ASSERT_TRUE(MaintainTable(1, path, fields, "", "", true, true));
        SettingsFile settings(temp.path() + "/partybook.ini");
        settings.write("PATH", "LOCKWAIT", each.lockWait);
        installLockWait(settings);
        SelectSlot(1);
        ASSERT_TRUE(OpenTable(path, ""));
        ASSERT_TRUE(AppendRow({"100", "first"}, true));

        storage::DbfTable other(path, true, true);
        other.open();
        ASSERT_TRUE(other.lockHeader());
        recorded.answerWaiting(
            [&](std::size_t call, const std::string&) { return each.meanwhile(call, other); });
        std::string error;
        try {
            AppendRow({"200", "second"}, true);
        } catch (const storage::DbfError& raised) {
            EXPECT_EQ(raised.kind(), storage::DbfErrorKind::LockConflict) << each.name;
            error = utf8(engineErrorText(raised));
        }
        closeAllSlots();
        other.close();

        ASSERT_FALSE(recorded.waits().empty()) << each.name << ": the wait was shown";
        const std::string waitText = utf8(recorded.waits().back());
        EXPECT_EQ(waitText.rfind("Ожидание: таблица INN.DBF занята другой рабочей станцией или "
                                 "программой.\r\nПрошло ",
                                 0),
                  0u)
            << each.name << ": " << waitText;
        EXPECT_NE(waitText.find(std::string(" с из ") + each.lockWait + "."), std::string::npos)
            << each.name << ": " << waitText;
        const std::vector<std::string> expected = each.appended
                                                      ? std::vector<std::string>{"100|", "200|"}
                                                      : std::vector<std::string>{"100|"};
        EXPECT_EQ(rowsOf(path, {"INN"}), expected) << each.name;
        if (each.appended) {
            EXPECT_EQ(error, "") << each.name;
        } else {
            EXPECT_EQ(error.rfind("Таблица занята другой рабочей станцией или программой: " + path +
                                      "\r\nПовторите действие позже.\r\n(",
                                  0),
                      0u)
                << each.name << ": " << error;
            EXPECT_NE(error.find("another workstation"), std::string::npos)
                << each.name << ": the engine's detail follows: " << error;
        }
        EXPECT_TRUE(recorded.messages().empty()) << each.name << ": " << recorded.messages()[0];
    }
    storage::setDbfLockWaitPolicy({});
}

}  // namespace
}  // namespace toolkit
