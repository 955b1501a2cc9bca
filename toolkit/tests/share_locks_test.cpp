// A folder on a share whose locks stay on this machine (sharefs with locks=local, as cifs
// with "nobrl"): the engine refuses to write there, and its refusal reaches the user in
// Russian, with the mount and what to change, whichever way the table layer meets it.

#include <gtest/gtest.h>

#include <memory>

#include "storage/tests/support/share_mount.h"
#include "storage/text/code_page.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_slots.h"

namespace toolkit {
namespace {

using storagetest::ShareMount;

// WATER.DBF with tag IND, written where the server keeps it.
void makeTable(const std::string& path) {
    RecordingUi quiet;
    ScopedUi scoped(quiet);
    std::string fields = "ID,C,8,0;NAME,C,20,0;";
    ASSERT_TRUE(MaintainTable(1, path, fields, "IND", "ID", true, true));
    SelectSlot(9);
    ASSERT_TRUE(OpenTable(path, "IND"));
    AppendRow({"W1", "first"}, true);
    CloseTable();
}

TEST(ShareWithoutSharedLocks, TheEnginesRefusalToWriteReadsInRussian) {
    if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const ShareMount share(storagetest::shareOptions("nolocks"));
    makeTable(share.file(ShareMount::Side::Backing, "WATER.DBF"));
    const std::string table = share.file(ShareMount::Side::A, "WATER.DBF");
    const std::string why =
        "Запись запрещена: блокировки файлов не доходят до файлового сервера, совместная работа "
        "с таблицами небезопасна: " +
        table +
        "\r\nПодключение: fuse.sharefs, параметр nobrl.\r\nУберите параметр nobrl из параметров "
        "подключения папки (точка подключения " +
        share.a() + ", например в /etc/fstab) или обратитесь к администратору.\r\n(";
    struct Case {
        const char* name;
        std::function<std::string()> shown;  // what the user reads, in UTF-8
        const char* headline;                // the table layer's own line before, if any
    };
    const Case cases[] = {
        {"the rebuild of every tag (an exclusive open of the table layer)",
         [&] {
             RecordingUi recorded;
             ScopedUi scoped(recorded);
             std::string list;
             EXPECT_FALSE(MaintainTable(2, table, list, "", "", true, false));
             return recorded.messages().size() == 1
                        ? storage::text::cp1251ToUtf8(recorded.messages()[0].text)
                        : std::string("(not one message)");
         },
         "DB03 Ошибка открытия файла "},
        {"a tag built (the engine's error reaches the caller)",
         [&] {
             try {
                 BuildTag(table, "IND", "ID", 0);
             } catch (const storage::DbfError& error) {
                 return storage::text::cp1251ToUtf8(engineErrorText(error));
             }
             return std::string("(no error)");
         },
         ""},
    };
    for (const Case& each : cases) {
        const std::string shown = each.shown();
        const std::string headline = each.headline;
        EXPECT_EQ(shown.substr(0, headline.size()), headline) << each.name << ":\n" << shown;
        const std::size_t reason = headline.empty() ? 0 : shown.find("\r\n") + 2;
        EXPECT_EQ(shown.substr(reason, why.size()), why) << each.name << ":\n" << shown;
    }
}

}  // namespace
}  // namespace toolkit
