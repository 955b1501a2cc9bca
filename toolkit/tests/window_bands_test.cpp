/*
 * Drives layOutInBands on real Qt widgets: a window of fixed places is shown at its design size,
 * grown, maximized and shrunk below the design, and the tests read where each control ends up.
 * Above the list nothing moves, the list takes all extra width and height, the rows below move
 * down by the extra height and their right-hand groups move right by the extra width; below the
 * design the rows wrap instead of overlapping.
 */
#include "toolkit/gui/window_bands.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <vector>

#include "toolkit/gui/form_widgets.h"
#include "toolkit/tests/qt_application.h"

// A window of fixed places laid out in bands: real widgets as designed, grown, maximized and
// shrunk below the design.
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

    // The bands cover the design height in order, 0-40, 40-230, 230-262 and 262-300; each row band
    // gets two groups and the split at x 220.
    Form() {
        using Band = WindowBand;
        layOutInBands(window, kDesign,
                      {Band::scrolling(0, 40), Band::growing(40, 230, list),
                       Band::row(230, 262, {{search, find}, {order}}, 220),
                       Band::row(262, 300, {{settings}, {choose, leave}}, 220)});
    }

    // Where a control stands in the window.
    QRect place(const QWidget* control) const {
        // Mapped through to the window, so the place is in window coordinates even if a control
        // sits inside another widget, which geometry() alone would not show.
        return {control->mapTo(&window, QPoint(0, 0)), control->size()};
    }
    std::vector<QWidget*> controls() const {
        return {details, list, search, find, order, settings, choose, leave};
    }
};

TEST(WindowBandsTest, AsDesignedAndGrownTheListTakesTheSpaceAndTheControlsKeepTheirEdges) {
    test_support::ensureApplication("window_bands_test");
    const struct {
        const char* name;
        QSize size;
    } cases[] = {
        {"the design", kDesign},
        {"wider", {700, 300}},
        {"taller", {400, 650}},
        {"both", {1280, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        form.window.show();
        form.window.resize(c.size);
        // The resize is applied through the event loop; waiting for the new size keeps the
        // expectations from reading the old layout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.size() == c.size; }));
        // For 700x300, dx is 300 and dy 0: the list becomes 700 by 190, and order, choose and
        // leave move to x 520, 520 and 610.
        const int dx = c.size.width() - kDesign.width();
        const int dy = c.size.height() - kDesign.height();
        EXPECT_EQ(form.place(form.list), QRect(0, 40, 400 + dx, 190 + dy));
        EXPECT_EQ(form.place(form.details), QRect(8, 8, 380, 17)) << "above the list: stays";
        EXPECT_EQ(form.place(form.search), QRect(4, 236 + dy, 120, 21));
        EXPECT_EQ(form.place(form.find), QRect(130, 236 + dy, 70, 25));
        EXPECT_EQ(form.place(form.settings), QRect(4, 266 + dy, 30, 30));
        EXPECT_EQ(form.place(form.order), QRect(220 + dx, 238 + dy, 170, 17));
        EXPECT_EQ(form.place(form.choose), QRect(220 + dx, 266 + dy, 80, 30));
        EXPECT_EQ(form.place(form.leave), QRect(310 + dx, 266 + dy, 80, 30));
    }
}

TEST(WindowBandsTest, NarrowerThanTheDesignRowsWrapAndEveryControlStaysInSight) {
    test_support::ensureApplication("window_bands_test");
    Form form;
    // The least size the layout offers must be narrower than the design and, with its rows
    // wrapped, at most 40 pixels taller.
    const QSize least = form.window.minimumSizeHint();
    EXPECT_LT(least.width(), kDesign.width());
    EXPECT_LE(least.height(), kDesign.height() + 40);
    const QSize sizes[] = {{330, 300}, {260, 320}, least};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form.window.show();
        form.window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.size() == size; }));
        const std::vector<QWidget*> controls = form.controls();
        // Each pair is compared once, j running after i, so any overlap at any of the three sizes
        // fails with both names.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect place = form.place(controls[i]);
            const std::string name = controls[i]->objectName().toStdString();
            if (controls[i] != form.details) {  // the details scroll sideways
                EXPECT_TRUE(form.window.rect().contains(place)) << name;
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(place.intersects(form.place(controls[j])))
                    << name << " over " << controls[j]->objectName().toStdString();
            }
        }
        EXPECT_GT(form.place(form.order).y(), form.place(form.find).bottom()) << "wrapped";
        EXPECT_GT(form.place(form.settings).y(), form.place(form.order).bottom());
        EXPECT_LT(form.place(form.choose).right(), form.place(form.leave).x());
        // In the design leave ends at x 389 of a 400-wide window, 10 pixels from the right edge;
        // the same gap must hold after wrapping.
        EXPECT_EQ(form.place(form.leave).right(), size.width() - 1 - 10) << "at the right edge";
        EXPECT_GE(form.list->height(), 40);
    }
}

TEST(WindowBandsTest, MaximizedAndBackToTheDesign) {
    test_support::ensureApplication("window_bands_test");
    Form form;
    form.window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.width() > kDesign.width(); }));
    // Maximized, leave keeps the design's gaps: its right edge 10 pixels and its bottom edge 4
    // pixels inside the window (row 295 of 300), while the list reaches the right edge.
    EXPECT_EQ(form.place(form.leave).right(), form.window.width() - 1 - 10)
        << "as far from the right edge as in the design";
    EXPECT_EQ(form.place(form.leave).bottom(), form.window.height() - 1 - 4);
    EXPECT_EQ(form.place(form.list).right(), form.window.width() - 1);
    // Back at the design size every place must be exactly the designed one again, with no drift
    // left by the growth.
    form.window.showNormal();
    form.window.resize(kDesign);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.window.size() == kDesign; }));
    EXPECT_EQ(form.place(form.leave), QRect(310, 266, 80, 30));
    EXPECT_EQ(form.place(form.list), QRect(0, 40, 400, 190));
}

}  // namespace
}  // namespace toolkit
