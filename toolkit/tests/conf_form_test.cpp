#include "toolkit/gui/conf_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>

#include "toolkit/core/conf_offices.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/temp_folder.h"

// The settings dialog on the real Qt services: a folder chosen with the folder button fills
// the administration and division boxes from that folder, so that "Записать" saves a choice.
namespace toolkit {
namespace {

class ConfFormTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test_support::ensureApplication("toolkit_gui_test"); }

    ConfFormTest() : file_(temp_.path() + "/waterbook.ini") {
        // two folders with an office table, whose lists differ in their first administration
        for (const char* name : {"first", "second"}) {
            std::filesystem::create_directories(temp_.path() + "/" + name);
            std::ofstream(temp_.path() + "/" + name + "/bvuovr.dbf") << "x";
        }
        lists_[folder("first")] = {officeLine(cp1251("Амурское БВУ"), "0100"),
                                   officeLine(cp1251("ОВР по Амурской"), "0101"),
                                   officeLine(cp1251("Камское БВУ"), "0900"),
                                   officeLine(cp1251("ОВР по Кировской"), "0901"),
                                   officeLine(cp1251("ОВР по Пермскому"), "0903")};
        lists_[folder("second")] = {officeLine(cp1251("Камское БВУ"), "0900"),
                                    officeLine(cp1251("ОВР по Пермскому"), "0903")};
        file_.createIfMissing({{"PATH", "SP", missing()},
                               {"SAVE", "BVU", "-1"},
                               {"SAVE", "OVR", "-1"},
                               {"SAVE", "SOTR", ""}});
        settings_.directoriesFolder = missing();
        previous_ = setUi(&services_);
    }
    ~ConfFormTest() override { setUi(previous_); }

    std::string folder(const char* name) const { return cp1251(temp_.path() + "/" + name + "/"); }
    std::string missing() const { return folder("missing"); }

    ConfProgram program() {
        ConfProgram program;
        program.testFileName = "svogvr.dbf";
        program.officesFile = "bvuovr.dbf";
        program.offices = [this](const std::string& folder) {
            return std::optional<std::vector<std::string>>(lists_.at(folder));
        };
        program.rebuildIndex = [](const std::string&) { return true; };
        program.restart = [] {};
        return program;
    }

    // Answers the next message box with OK and gives its text.
    static void answerMessage(QString& text) {
        test_support::whenModalOpens([&text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }

    // Clicks the folder button and picks `folder` in the file dialog; a message box that
    // follows is answered, its text kept in `message`.
    static void chooseFolder(TfmConf& dialog, const std::string& folder,
                             QString* message = nullptr) {
        test_support::whenModalOpens([folder, message](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(toQString(folder));
            if (message != nullptr) {
                answerMessage(*message);
            }
            static_cast<QDialog*>(chooser)->accept();
        });
        dialog.findChild<QToolButton*>("Bosn")->click();
    }

    test_support::TempFolder temp_;
    SettingsFile file_;
    DirectorySettings settings_;
    std::map<std::string, std::vector<std::string>> lists_;
    QtUiServices services_;
    UiServices* previous_ = nullptr;
};

TEST_F(ConfFormTest, FolderChosenAfterAMissingOneFillsTheBoxesAndKeepsTheChoice) {
    TfmConf dialog(program(), {&settings_, &file_});
    QString message;
    answerMessage(message);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(message.contains(toQString(missing()))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("bvuovr.dbf"))) << message.toStdString();
    auto* administrations = dialog.findChild<QComboBox*>("CBbvu");
    auto* divisions = dialog.findChild<QComboBox*>("CBovr");
    EXPECT_EQ(administrations->count(), 0);

    chooseFolder(dialog, folder("first"));
    ASSERT_EQ(administrations->count(), 2);
    EXPECT_EQ(administrations->currentIndex(), 0);
    EXPECT_EQ(divisions->count(), 1);
    EXPECT_EQ(divisions->currentIndex(), 0);

    // Камское БВУ, ОВР по Пермскому: the same offices stay chosen in a folder whose list
    // holds them at other places
    administrations->setCurrentIndex(1);
    dialog.CBbvuClick();
    divisions->setCurrentIndex(1);
    chooseFolder(dialog, folder("second"));
    ASSERT_EQ(administrations->count(), 1);
    EXPECT_EQ(administrations->currentIndex(), 0);
    ASSERT_EQ(divisions->count(), 1);
    EXPECT_EQ(divisions->currentIndex(), 0);

    dialog.findChild<QPushButton*>("Bzap")->click();
    EXPECT_EQ(file_.read("PATH", "SP", "?"), folder("second"));
    EXPECT_EQ(file_.read("SAVE", "BVU", "?"), "0");
    EXPECT_EQ(file_.read("SAVE", "OVR", "?"), "0");

    // a folder without the office table empties the boxes, saying which folder it is
    TfmConf again(program(), {&settings_, &file_});
    std::filesystem::remove(temp_.path() + "/first/bvuovr.dbf");
    QString noTable;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    chooseFolder(again, folder("first"), &noTable);
    EXPECT_TRUE(noTable.contains(toQString(folder("first")))) << noTable.toStdString();
    EXPECT_EQ(again.findChild<QComboBox*>("CBbvu")->count(), 0);
}

}  // namespace
}  // namespace toolkit
