/*
 * Checks that the toolkit's dialogs and the programs' message boxes fit small screens and show
 * their titles whole. The enabled test hands the disabled one to runOnSmallScreens by name. The
 * disabled test asks which small screen its process has and fails if there is none, so it is
 * meaningful only when run that way. It installs QtUiServices under an owner window, opens each
 * kind of box, checks its size and title, then closes it so that the next step can run.
 */
#include "toolkit/gui/screen_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <string>

#include "toolkit/core/conf_offices.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_export_table.h"
#include "toolkit/gui/conf_form.h"
#include "toolkit/gui/list_print.h"
#include "toolkit/gui/progress_box.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/gui/wait_box.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/small_screens.h"
#include "toolkit/tests/temp_folder.h"

// The toolkit's dialogs and the programs' message boxes on small screens (a laptop's
// 1,280 x 800 at 150 %, an old office screen of 1,024 x 768), as real widgets on the offscreen
// platform: each fits, and no title is cut.
namespace toolkit {
namespace {

// The longest title is used for the owner and for the boxes, so a title cut short would show.
const char* const kLongTitle = "Справочник физических и юридических лиц";

TEST(SmallScreens, TheToolkitsDialogsFitAndShowTheirTitles) {
    test_support::runOnSmallScreens("SmallScreens.DISABLED_DialogsOnThisScreen");
}

// The next message box is checked and answered with its default button.
void checkNextMessageBox(const std::string& what, bool& seen) {
    // what is captured by value because the handler runs later from a timer. seen is captured by
    // reference, which holds because the box's call blocks until the handler has answered.
    test_support::whenModalOpens([what, &seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << what;
        seen = true;
        test_support::expectFitsScreen(box, what);
        test_support::expectTitleWhole(box, what);
        // Clicking the default button closes the box, so the showing call returns.
        box->defaultButton()->click();
    });
}

TEST(SmallScreens, DISABLED_DialogsOnThisScreen) {
    test_support::ensureApplication("toolkit_screen_fit_test");
    const test_support::SmallScreen* screen = test_support::smallScreenOfThisProcess();
    ASSERT_NE(screen, nullptr);
    QtUiServices services(0);
    // The previous services are put back at the end.
    UiServices* previous = setUi(&services);

    QWidget owner;  // a main window with the longest of the programs' titles
    owner.setWindowTitle(QString::fromUtf8(kLongTitle));
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    owner.activateWindow();

    {
        SCOPED_TRACE("message boxes");
        bool seen = false;
        checkNextMessageBox("information", seen);
        services.showInfo(cp1251("Готово."));
        EXPECT_TRUE(seen);
        seen = false;
        checkNextMessageBox("error", seen);
        services.showError(cp1251("Нет."));
        EXPECT_TRUE(seen);
        seen = false;
        checkNextMessageBox("question", seen);
        services.confirm(cp1251("Да?"));
        EXPECT_TRUE(seen);
    }
    {
        ProgressBox box(QString::fromUtf8(kLongTitle), 0);
        box.report(QStringLiteral("1"), 10);
        // The box is waited for, because it need not be visible right after the report.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isVisible(); }));
        test_support::expectFitsScreen(&box, "progress box");
        test_support::expectTitleWhole(&box, "progress box");
    }
    {
        WaitBox box(QString::fromUtf8(kLongTitle));
        box.report(QStringLiteral("1"));
        test_support::expectFitsScreen(&box, "wait box");
        test_support::expectTitleWhole(&box, "wait box");
        // finish closes the wait box before the next block.
        box.finish();
    }
    {
        test_support::TempFolder folder;
        std::ofstream(folder.path() + "/bvuovr.dbf") << "x";
        SettingsFile file(folder.path() + "/waterbook.ini");
        // The settings file points SP at the folder, which holds the offices file named below as
        // bvuovr.dbf.
        file.createIfMissing({{"PATH", "SP", folder.path() + "/"},
                              {"SAVE", "BVU", "0"},
                              {"SAVE", "OVR", "0"},
                              {"SAVE", "SOTR", ""}});
        DirectorySettings settings;
        settings.directoriesFolder = folder.path() + "/";
        ConfProgram program;
        program.testFileName = "svogvr.dbf";
        program.officesFile = "bvuovr.dbf";
        // The offices list, the index rebuild and the restart are stubs, so the dialog can be
        // opened without touching real tables.
        program.offices = [](const std::string&) {
            return std::optional<std::vector<std::string>>(
                {officeLine(cp1251("Нижне-Обское бассейновое водное управление"), "1500"),
                 officeLine(cp1251("ОВР по Ямало-Ненецкому автономному округу"), "1501")});
        };
        program.rebuildIndex = [](const std::string&) { return true; };
        program.restart = [] {};
        TfmConf dialog(std::move(program), {&settings, &file}, &owner);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        test_support::expectFitsScreen(&dialog, "settings dialog");
        test_support::expectTitleWhole(&dialog, "settings dialog");
        // Each of these buttons, found by its object name, must lie within sight on the screen.
        for (const char* name : {"Bzap", "Bexit", "CBbvu", "CBovr", "Bosn"}) {
            test_support::expectInSight(dialog.findChild<QWidget*>(name), name);
        }
    }
    {
        ListExportTable table{cp1251(kLongTitle), {"A", "B"}, {{"1", "2"}}, {}};
        bool seen = false;
        // The preview is a modal window: rejecting it ends previewList, after its size has been
        // checked.
        test_support::whenModalOpens([&seen](QWidget* modal) {
            ASSERT_NE(modal, nullptr);
            seen = true;
            test_support::expectFitsScreen(modal, "print preview");
            static_cast<QDialog*>(modal)->reject();
        });
        previewList(table, &owner);
        EXPECT_TRUE(seen);
    }
    setUi(previous);
}

}  // namespace
}  // namespace toolkit
