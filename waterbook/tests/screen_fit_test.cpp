/*
 * Checks that the main window, the site picker and the import progress dialog fit a small screen,
 * and that the main window's named controls stay in sight at its opening size and at its least
 * size. The visible test only passes the name of the disabled one to runOnSmallScreens. The
 * disabled test does the checks. It writes a directory fixture with two water bodies, one office
 * and a four-level site tree, opens TfmMain on a command-line site, opens the picker through a
 * modal hook and shows an ImportProgressDialog.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/small_screens.h"
#include "waterbook/gui/import_progress_dialog.h"
#include "waterbook/gui/main_form.h"
#include "waterbook/tests/directory_fixture.h"

// waterbook's windows on small screens (a laptop's 1,280 x 800 at 150 %, an old office screen
// of 1,024 x 768): the main window, the site picker and the import's progress fit, and every
// control of the main window can be reached, also at the window's least size.
namespace waterbook {
namespace {

using test_support::TableRow;
using toolkit::cp1251;

TEST(SmallScreens, EveryWindowFitsAndEveryControlCanBeReached) {
    toolkit::test_support::runOnSmallScreens("SmallScreens.DISABLED_OnThisScreen");
}

// Builds a 16-field row in the column order of the comment below. Only the id, the name and the
// two place fields carry text, the three numeric columns hold "0" and the rest stay blank. Russian
// text goes through cp1251 before it is written.
TableRow waterBody(const char* id, const char* name) {
    // ID KVO NVO OP PR IDPR RUS LEN AREA PL NEW BVU SOTR DAT VREM CUDA
    return {id,
            "",
            cp1251(name),
            cp1251("Калининградская область"),
            cp1251("Неман"),
            "",
            "0",
            "0",
            "0",
            "",
            "",
            "",
            "",
            "",
            "",
            ""};
}

// Disabled so that an ordinary run skips it; it is started by name from the test above, and it
// fails at once unless the process has a small screen.
TEST(SmallScreens, DISABLED_OnThisScreen) {
    toolkit::test_support::ensureApplication("waterbook_screen_fit_test");
    ASSERT_NE(toolkit::test_support::smallScreenOfThisProcess(), nullptr);
    toolkit::RecordingUi ui;
    // ScopedUi keeps the recording UI installed until the end of the test.
    toolkit::ScopedUi installed(ui);
    test_support::DirectoryFixture fixture;
    fixture.writeWaterBodies({waterBody("01010000112104300000010", "Шешупе"),
                              waterBody("01010000112104300000020", "Анграпа")});
    fixture.writeOffices({{"0100", cp1251("Амурское БВУ")}});
    fixture.writeSiteTree(
        "01  Балтийский бассейновый округ\r\n"
        "\t01.01  Неман\r\n"
        "\t\t01.01.00  Подбассейн отсутствует\r\n"
        "\t\t\t01.01.00.001  Неман от истока\r\n");
    // The argument names the one site of the tree above whose last part is 001.
    TfmMain window({"01.01.00.001,2"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits for startedUp so that the fit and reach checks see the window after its start-up work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.startedUp(); }));
    toolkit::test_support::expectFitsScreen(&window, "main window");
    const char* const controls[] = {"EVHU", "BVHU",   "BxVHU", "LB",    "EP",      "Bp",   "Bpp",
                                    "Linf", "CBsort", "CBfil", "Bconf", "BitBtn2", "Bexit"};
    // Two passes: the size the window opened at, then its minimum size. Each resize is awaited,
    // because the window system may apply it later.
    for (const QSize size : {window.size(), window.minimumSize()}) {
        window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
        for (const char* name : controls) {
            // The label names the control and the size, e.g. "EP at 1024x768".
            toolkit::test_support::expectInSight(window.findChild<QWidget*>(name),
                                                 name + std::string(" at ") +
                                                     std::to_string(size.width()) + "x" +
                                                     std::to_string(size.height()));
        }
    }

    bool seen = false;
    // The hook is set before the click that opens the picker. It checks the dialog and its Brun
    // button, then rejects the dialog so that it closes.
    toolkit::test_support::whenModalOpens([&seen](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        seen = true;
        toolkit::test_support::expectFitsScreen(modal, "site picker");
        toolkit::test_support::expectInSight(modal->findChild<QWidget*>("Brun"), "Выбрать");
        static_cast<QDialog*>(modal)->reject();
    });
    window.findChild<QPushButton*>("BVHU")->click();
    // seen stays false if no modal window opened during the click.
    EXPECT_TRUE(seen);

    {
        // The inner block ends the dialog's life before the window's; the dialog is looked up by
        // its object name after one progress report.
        ImportProgressDialog progress(&window);
        progress.report(10);
        auto* dialog = window.findChild<QProgressDialog*>("importProgress");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        toolkit::test_support::expectFitsScreen(dialog, "import progress");
        toolkit::test_support::expectTitleWhole(dialog, "import progress");
    }
}

}  // namespace
}  // namespace waterbook
