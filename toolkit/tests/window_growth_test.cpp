/*
 * Checks letWindowGrow on real Qt widgets, with the list as the part that grows and x 220 as the
 * split: a window of fixed places is resized, maximized and restored. The list takes all extra
 * width and height, the rows below it move down by the extra height, the controls from x 220 on
 * move right by the extra width, and the window never becomes smaller than its design.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <initializer_list>

#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/window_growth.h"
#include "toolkit/tests/qt_application.h"

// A main window of fixed places that grows: real widgets resized and maximized.
namespace toolkit {
namespace {

constexpr QSize kDesign(400, 300);

// The design: details above the list, a search row and a command row below it; the boxes
// and buttons from x = 220 on keep to the right edge.
struct Form {
    QWidget window;
    QLabel* details = makeCaption(&window, "details", 8, 8, 380, "details");
    QListView* list = makeWidget<QListView>(&window, "list", 0, 40, 400, 190);
    QWidget* search = makeWidget<QWidget>(&window, "search", 4, 236, 120, 21);
    QPushButton* find = makeButton(&window, "find", "Найти", 130, 236, 70, 25);
    QWidget* order = makeWidget<QWidget>(&window, "order", 220, 238, 170, 17);
    QPushButton* settings = makeButton(&window, "settings", "...", 4, 266, 30, 30);
    QPushButton* choose = makeButton(&window, "choose", "Выбрать", 220, 266, 80, 30);
    QPushButton* leave = makeButton(&window, "leave", "Выход", 310, 266, 80, 30);

    // The design size given here becomes the window's minimum, as the second test checks.
    Form() { letWindowGrow(&window, list, kDesign, 220); }
};

TEST(WindowGrowthTest, TheListTakesTheSpaceAndTheControlsKeepTheirEdgesAndOrder) {
    test_support::ensureApplication("window_growth_test");
    const struct {
        const char* name;
        QSize asked;
        QSize expected;
    } cases[] = {
        {"the design", kDesign, kDesign},
        {"wider", {700, 300}, {700, 300}},
        {"taller", {400, 650}, {400, 650}},
        {"both", {1280, 1000}, {1280, 1000}},
        {"smaller than the design", {300, 200}, kDesign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        form.window.show();
        form.window.resize(c.asked);
        // A request for 300x200 must end at 400x300, so the wait is for the expected size, and the
        // offsets below come from it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.size() == c.expected; }))
            << form.window.width() << "x" << form.window.height();
        // For 1280x1000, dx is 880 and dy 700: the list becomes 1280 by 890 and leave moves to
        // (1190, 966).
        const int dx = c.expected.width() - kDesign.width();
        const int dy = c.expected.height() - kDesign.height();
        EXPECT_EQ(form.list->geometry(), QRect(0, 40, 400 + dx, 190 + dy));
        EXPECT_EQ(form.details->geometry(), QRect(8, 8, 380, 17)) << "above the list: stays";
        EXPECT_EQ(form.search->geometry(), QRect(4, 236 + dy, 120, 21));
        EXPECT_EQ(form.settings->geometry(), QRect(4, 266 + dy, 30, 30));
        EXPECT_EQ(form.order->geometry(), QRect(220 + dx, 238 + dy, 170, 17));
        EXPECT_EQ(form.leave->geometry(), QRect(310 + dx, 266 + dy, 80, 30));
        // every control inside the window, the rows below the list in their order
        for (QWidget* control :
             std::initializer_list<QWidget*>{form.details, form.search, form.find, form.order,
                                             form.settings, form.choose, form.leave}) {
            EXPECT_TRUE(form.window.rect().contains(control->geometry()))
                << control->objectName().toStdString();
            // The details caption only has to be inside the window; every other control must start
            // at or below the list's last row.
            EXPECT_GE(control->y(), control == form.details ? 0 : form.list->geometry().bottom());
        }
        // The left-to-right order within each row must survive the move of the right-hand group.
        EXPECT_LT(form.find->geometry().right(), form.order->x());
        EXPECT_LT(form.settings->geometry().right(), form.choose->x());
        EXPECT_LT(form.choose->geometry().right(), form.leave->x());
    }
}

TEST(WindowGrowthTest, MaximizedAndBackToTheDesign) {
    test_support::ensureApplication("window_growth_test");
    Form form;
    EXPECT_EQ(form.window.minimumSize(), kDesign);
    form.window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.width() > kDesign.width(); }));
    // Leave ends at x 389 and y 295 in the 400x300 design, 10 pixels from the right edge and 4
    // from the bottom; maximized, it must keep both gaps.
    EXPECT_EQ(form.leave->geometry().right(), form.window.width() - 1 - 10)
        << "as far from the right edge as in the design";
    EXPECT_EQ(form.leave->geometry().bottom(), form.window.height() - 1 - 4);
    EXPECT_EQ(form.list->geometry().right(), form.window.width() - 1);
    // Restored and sized back to the design, every control must return to exactly its designed
    // place.
    form.window.showNormal();
    form.window.resize(kDesign);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.size() == kDesign; }));
    EXPECT_EQ(form.leave->geometry(), QRect(310, 266, 80, 30));
    EXPECT_EQ(form.list->geometry(), QRect(0, 40, 400, 190));
}

}  // namespace
}  // namespace toolkit
