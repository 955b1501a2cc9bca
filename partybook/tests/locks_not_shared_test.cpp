// The directories folder on a share whose locks stay on this machine (a share mounted like
// cifs with "nobrl": sharefs with locks=local): the start-up says so once, the list is read
// and a water user handed off as everywhere, and what would write INN.DBF or its index
// (NEW, the index built at the start, "Переиндексация") is refused with its message, the
// files left as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "partybook/core/main_window_logic.h"
#include "partybook/demo/directory_file.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/temp_folder.h"
#include "storage/platform/file_system.h"
#include "storage/tests/support/share_mount.h"
#include "storage/tests/support/working_folder.h"
#include "storage/text/code_page.h"
#include "storage/text/letter_case.h"
#include "toolkit/core/conf_dialog_logic.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

using storagetest::ShareMount;
using testing::sampleUser;
namespace fs = std::filesystem;

// Recorded messages are in code page 1251; this turns them into UTF-8 to compare with the literals
// below.
std::string utf8(const std::string& text) {
    return storage::text::cp1251ToUtf8(text);
}

class LocksNotShared : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips where no share can be mounted, with the reason the mount support gives.
        if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        mountShare();
        // The tests rely on the mounted folder reporting locks that stay on this machine.
        ASSERT_FALSE(storage::platform::fileSystemOf(folder_).locksShared);
    }

    void TearDown() override {
        // Closes slot 1 even when a test failed with the table still open.
        toolkit::SelectSlot(1);
        toolkit::CloseTable();
    }

    // A share of its own, which the settings of this workstation name.
    void mountShare() {
        share_ = std::make_unique<ShareMount>(storagetest::shareOptions("nolocks"));
        folder_ = share_->a() + "/";
        // The working folder's partybook.ini points SP at the share, so the start-up looks for the
        // directories there.
        working_.write("partybook.ini", "[PATH]\r\nSP=" + folder_ + "\r\n");
    }

    // INN.DBF and its index as the office's server holds them.
    void putDirectory(bool withIndex) {
        // Writes to the backing folder, the server's side of the share, so the files exist without
        // going through the mount.
        ASSERT_TRUE(demo::writeDirectory(share_->backing() + "/",
                                         {sampleUser("7701000002", "ООО Мосводо", "1201"),
                                          sampleUser("500100000412", "МУП Водоканал", "1204")}));
        for (const auto& entry : fs::directory_iterator(share_->backing())) {
            // The index is matched by file name without regard to case.
            if (!withIndex &&
                storage::text::equalIgnoringCase(entry.path().filename().string(), "inn.mdx")) {
                fs::remove(entry.path());
            }
        }
    }

    // Maps each file on the server to its contents; a map taken before and after shows whether
    // anything was written.
    std::map<std::string, std::string> filesOnServer() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(share_->backing())) {
            files[entry.path().filename().string()] = storagetest::readText(entry.path());
        }
        return files;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const toolkit::RecordedMessage& message : ui_.messages()) {
            // Every message these tests expect is an error, so a message of any other kind fails
            // here.
            EXPECT_EQ(message.kind, toolkit::MessageKind::Error) << message;
            texts.push_back(utf8(message.text));
        }
        return texts;
    }

    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
    testing::TempFolder working_;
    storagetest::WorkingFolder inWorking_{working_.path()};
    std::unique_ptr<ShareMount> share_;
    std::string folder_;
};

// The mount notice is kNotice, the folder path and kNoticeMount, in that order.
const std::string kNotice = "Папка справочников ";
const std::string kNoticeMount =
    " подключена так, что блокировки файлов не доходят до файлового сервера (fuse.sharefs, "
    "параметр nobrl).\r\n";

TEST_F(LocksNotShared, TheListIsReadAndAWaterUserHandedOffButNothingIsWritten) {
    putDirectory(true);
    const auto before = filesOnServer();
    MainWindowLogic logic({});
    ASSERT_TRUE(logic.startUp());
    // The mount notice must be the only message of the start-up.
    ASSERT_EQ(errors().size(), 1u) << "told once: " << ui_.messages()[0];
    EXPECT_EQ(errors()[0].rfind(kNotice + folder_ + kNoticeMount, 0), 0u) << errors()[0];

    const RowList rows = logic.loadList(false, "");
    ASSERT_EQ(rows.size(), 2u);
    const std::string row = rows.row(0);
    // Choosing the first row closes the window and hands the water user off through Sel_VP.prm in
    // the working folder, whose first 12 characters are its INN.
    EXPECT_EQ(logic.choose(&row), WindowAfter::Close);
    EXPECT_EQ(working_.read("Sel_VP.prm").substr(0, 12), "500100000412");

    ASSERT_TRUE(logic.startUp());  // the settings dialog's "Записать" runs the start-up again
    EXPECT_EQ(errors().size(), 1u) << "not told twice in one run";

    // The settings dialog's logic for this program; its rebuild of the index must be refused and
    // leave the files alone.
    toolkit::ConfDialogLogic conf(logic.confProgram([] {}), logic.confSettings());
    EXPECT_FALSE(conf.rebuildIndex());
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].rfind("Операция не выполнена: переиндексация.\r\nЗапись в папку "
                                "справочников " +
                                    folder_ + " запрещена",
                                0),
              0u)
        << errors()[1];
    EXPECT_EQ(filesOnServer(), before) << "INN.DBF and its index are as they were";
    logic.shutdown();
}

TEST_F(LocksNotShared, WhatWouldBuildTheTableOrItsIndexIsRefused) {
    struct Case {
        const char* name;
        bool directory;  // INN.DBF is there (without its index)
        const char* argument;
        const char* refused;  // the operation the refusal names
    };
    // Without INN.DBF, the argument NEW would load it from the spreadsheet; with INN.DBF but no
    // index, the start-up would build the index. Both writes must be refused.
    const Case cases[] = {
        {"NEW without INN.DBF", false, "NEW", "загрузка справочника INN.DBF из ИНН.xls (NEW)"},
        {"INN.DBF without its index", true, "12", "построение индекса INN.mdx"},
    };
    for (const Case& each : cases) {
        ui_.clear();
        if (each.directory) {
            putDirectory(false);
        }
        const auto before = filesOnServer();
        // Each case starts afresh with its argument. The start-up fails and reports the mount
        // notice followed by the refusal.
        MainWindowLogic logic({each.argument});
        EXPECT_FALSE(logic.startUp()) << each.name;
        const std::vector<std::string> texts = errors();
        ASSERT_EQ(texts.size(), 2u) << each.name;
        EXPECT_EQ(texts[0].rfind(kNotice, 0), 0u) << each.name << ": " << texts[0];
        EXPECT_EQ(
            texts[1].rfind("Операция не выполнена: " + std::string(each.refused) + ".\r\n", 0), 0u)
            << each.name << ": " << texts[1];
        EXPECT_EQ(filesOnServer(), before) << each.name << ": nothing written";
        logic.shutdown();
        // A new share for the next case replaces the one whose files this case checked.
        mountShare();
    }
}

}  // namespace
}  // namespace partybook
