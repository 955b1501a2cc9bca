// The directories folder on a share whose locks stay on this machine (a share mounted like
// cifs with "nobrl": sharefs with locks=local): the start-up says so once, the list is read
// and an entry handed off as everywhere, and what would write the shared tables (NEW, an
// index built at the start, "Переиндексация") is refused with its message, the tables left
// as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "storage/platform/file_system.h"
#include "storage/tests/support/share_mount.h"
#include "storage/text/code_page.h"
#include "storage/text/letter_case.h"
#include "toolkit/core/conf_dialog_logic.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/text_helpers.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/main_window_logic.h"
#include "waterbook/tests/directory_fixture.h"

namespace waterbook {
namespace {

using storagetest::ShareMount;
using test_support::DirectoryFixture;
using test_support::TableRow;
using toolkit::cp1251;
namespace fs = std::filesystem;

std::string utf8(const std::string& text) {
    return storage::text::cp1251ToUtf8(text);
}

TableRow waterBody(const char* id, const char* name) {
    return {id, "", cp1251(name), cp1251("Область"), cp1251("Волга")};
}

class LocksNotShared : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = ShareMount::unavailableWhy(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        mountShare();
        ASSERT_FALSE(storage::platform::fileSystemOf(folder_).locksShared);
    }

    // A share of its own, which the settings of this workstation name.
    void mountShare() {
        share_ = std::make_unique<ShareMount>(storagetest::shareOptions("nolocks"));
        folder_ = share_->a() + "/";
        test_support::putBytes(fixture_.working() / kSettingsFile,
                               "[PATH]\r\nSP=" + folder_ + "\r\n\r\n[SAVE]\r\nBVU=0\r\nOVR=0\r\n");
    }

    // The tables as the office's server holds them, written beside the share and copied in:
    // SVOGVR.DBF with `fieldList` (its index left out unless `withIndex`), the offices, the
    // site tree.
    void putTables(bool withIndex, const std::string& fieldList = kFieldList) {
        fixture_.writeWaterBodies({waterBody("01010000112104300000010", "Яуза"),
                                   waterBody("01010000112104300000020", "Ока")},
                                  fieldList);
        fixture_.writeOffices({{"0100", cp1251("Верхне-Волжское БВУ")}});
        fixture_.writeSiteTree("01  Балтийский бассейновый округ\r\n\t01.01  Неман\r\n");
        for (const auto& entry : fs::directory_iterator(fixture_.directories())) {
            if (withIndex ||
                !storage::text::equalIgnoringCase(entry.path().filename().string(), kIndexFile)) {
                fs::copy_file(entry.path(), share_->backing() / entry.path().filename());
            }
        }
    }

    std::map<std::string, std::string> filesOnServer() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(share_->backing())) {
            files[entry.path().filename().string()] = test_support::bytesOf(entry.path());
        }
        return files;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const toolkit::RecordedMessage& message : ui_.messages()) {
            EXPECT_EQ(message.kind, toolkit::MessageKind::Error) << message;
            texts.push_back(utf8(message.text));
        }
        return texts;
    }

    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
    DirectoryFixture fixture_;
    std::unique_ptr<ShareMount> share_;
    std::string folder_;
};

const std::string kNoticeStart = "Папка справочников ";
const std::string kNoticeMount =
    " подключена так, что блокировки файлов не доходят до файлового сервера (fuse.sharefs, "
    "параметр nobrl).\r\n";

TEST_F(LocksNotShared, TheListIsReadAndAnEntryHandedOffButNothingIsWritten) {
    putTables(true);
    const auto before = filesOnServer();
    MainWindowLogic logic({"01.01.00.001,2"});
    const StartUpPlan plan = logic.startUp();
    ASSERT_TRUE(plan.completed);
    ASSERT_EQ(errors().size(), 1u) << "told once: " << ui_.messages()[0];
    EXPECT_EQ(errors()[0].rfind(kNoticeStart + folder_ + kNoticeMount, 0), 0u) << errors()[0];

    const ListContent content = logic.refresh({logic.state().siteText, "2", "", false, false});
    ASSERT_EQ(content.visible.size(), 2u);
    EXPECT_EQ(logic.choose(content.visible[0]), ChoiceOutcome::Written);
    EXPECT_NE(fixture_.handOff().find("01010000112104300000020"), std::string::npos)
        << "Ока, first in name order, handed off";

    logic.startUp();  // the settings dialog's "Записать" runs the start-up again
    EXPECT_EQ(errors().size(), 1u) << "not told twice in one run";

    toolkit::ConfDialogLogic conf(logic.confProgram([] {}), logic.confSettings());
    EXPECT_FALSE(conf.rebuildIndex());
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].rfind("Операция не выполнена: переиндексация.\r\nЗапись в папку "
                                "справочников " +
                                    folder_ + " запрещена",
                                0),
              0u)
        << errors()[1];
    EXPECT_EQ(filesOnServer(), before) << "the shared tables are as they were";
    logic.shutdown();
}

TEST_F(LocksNotShared, WhatWouldBuildATableOrAnIndexIsRefused) {
    // SVOGVR.DBF as older versions of the program wrote it: without the field CUDA
    std::string oldFields = kFieldList;
    oldFields.erase(oldFields.find("CUDA"));
    struct Case {
        const char* name;
        std::function<void()> tables;  // what the folder holds
        const char* argument;
        const char* refused;  // the operation the refusal names
    };
    const Case cases[] = {
        {"NEW without a table", [] {}, "NEW",
         "загрузка справочника SVOGVR.DBF из центральной базы данных (NEW)"},
        {"a table without its index", [this] { putTables(false); }, "01.01.00.001,2",
         "построение индекса svogvr.mdx"},
        {"a table of the old field list", [&] { putTables(true, oldFields); }, "01.01.00.001,2",
         "обновление списка полей таблицы SVOGVR.DBF"},
    };
    for (const Case& each : cases) {
        ui_.clear();
        each.tables();
        const auto before = filesOnServer();
        MainWindowLogic logic({each.argument});
        EXPECT_FALSE(logic.startUp().completed) << each.name;
        const std::vector<std::string> texts = errors();
        ASSERT_EQ(texts.size(), 2u) << each.name;
        EXPECT_EQ(texts[0].rfind(kNoticeStart, 0), 0u) << each.name << ": " << texts[0];
        EXPECT_EQ(
            texts[1].rfind("Операция не выполнена: " + std::string(each.refused) + ".\r\n", 0), 0u)
            << each.name << ": " << texts[1];
        EXPECT_EQ(filesOnServer(), before) << each.name << ": nothing written";
        logic.shutdown();
        mountShare();
    }
}

}  // namespace
}  // namespace waterbook
