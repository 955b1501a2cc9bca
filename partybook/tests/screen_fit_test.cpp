#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <string>

#include "partybook/gui/main_form.h"
#include "partybook/tests/gui_fixture.h"
#include "partybook/tests/sample_users.h"
#include "toolkit/tests/qt_application.h"
#include "toolkit/tests/small_screens.h"

// partybook's windows on small screens (a laptop's 1,280 x 800 at 150 %, an old office
// screen of 1,024 x 768): the main window, the details and the settings dialog fit, and every
// control of the main window can be reached, also at the window's least size.
namespace partybook {
namespace {

TEST(SmallScreens, EveryWindowFitsAndEveryControlCanBeReached) {
    toolkit::test_support::runOnSmallScreens("SmallScreensWindows.DISABLED_OnThisScreen");
}

class SmallScreensWindows : public testing::GuiTest {};

// The dialog the next click opens fits the screen, with its buttons in sight; then it closes.
void checkNextDialog(const std::string& what, const char* button, bool& seen) {
    toolkit::test_support::whenModalOpens([what, button, &seen](QWidget* modal) {
        ASSERT_NE(modal, nullptr) << what;
        seen = true;
        toolkit::test_support::expectFitsScreen(modal, what);
        toolkit::test_support::expectInSight(modal->findChild<QWidget*>(button),
                                             what + " " + button);
        static_cast<QDialog*>(modal)->reject();
    });
}

TEST_F(SmallScreensWindows, DISABLED_OnThisScreen) {
    ASSERT_NE(toolkit::test_support::smallScreenOfThisProcess(), nullptr);
    writeUsers({testing::sampleUser("7701234567", "ООО \"Водоканал\"", "1203"),
                testing::sampleUser("770123456789", "Иванов Иван Иванович", "1203")});
    TfmMain& window = start();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    toolkit::test_support::expectFitsScreen(&window, "main window");
    const char* const controls[] = {"CBB",   "Bbdel", "CBR",   "Brdel",   "CBRsort", "LB",
                                    "EP",    "Bp",    "Bpp",   "Linf",    "CBsort",  "CBfil",
                                    "Bconf", "Bnew",  "Bcorr", "BitBtn1", "BitBtn2", "Bexit"};
    for (const QSize size : {window.size(), window.minimumSize()}) {
        window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
        for (const char* name : controls) {
            toolkit::test_support::expectInSight(
                control<QWidget>(name), name + std::string(" at ") + std::to_string(size.width()) +
                                            "x" + std::to_string(size.height()));
        }
    }

    bool seen = false;
    checkNextDialog("details", "Botm", seen);
    control<QPushButton>("Bcorr")->click();
    EXPECT_TRUE(seen);
    seen = false;
    checkNextDialog("settings dialog", "Bexit", seen);
    control<QWidget>("Bconf")->setFocus();
    QTest::keyClick(control<QWidget>("Bconf"), Qt::Key_Space);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace partybook
