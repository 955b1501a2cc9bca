#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "toolkit/tests/temp_folder.h"
#include "toolkit/tests/this_test_again.h"

// The screens windows must fit: small ones as offices have them, set up for Qt's offscreen
// platform (a screen of the given size in device pixels, and a scale factor), each in a test
// process of its own, since both are fixed when the application starts.
namespace toolkit::test_support {

struct SmallScreen {
    const char* name;
    int width;  // device pixels
    int height;
    const char* scale;  // QT_SCALE_FACTOR
    int logicalWidth;   // what windows get, in device-independent pixels
    int logicalHeight;
};

inline constexpr SmallScreen kSmallScreens[] = {
    {"1280x800 at 150 %", 1280, 800, "1.5", 853, 533},
    {"1024x768 at 100 %", 1024, 768, "1", 1024, 768},
};

// The room a window manager takes around a window (a title bar and borders); the offscreen
// platform draws no frame, so it is taken off the screen's area here.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 32;

// Runs the (disabled) test `name` of this program once per small screen, in a process of its
// own on Qt's offscreen platform with that screen; each must pass.
inline void runOnSmallScreens(const std::string& name) {
    TempFolder folder;
    for (const SmallScreen& screen : kSmallScreens) {
        SCOPED_TRACE(screen.name);
#ifdef _WIN32
        // The platform's arguments are split at colons, so a path with a drive letter cannot
        // be one: the file goes to the working folder, under a name of this process.
        const std::string config = "screen-" + std::to_string(::GetCurrentProcessId()) + ".json";
#else
        const std::string config = folder.path() + "/screen.json";
#endif
        std::ofstream(config) << "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, "
                              << "\"width\": " << screen.width << ", \"height\": " << screen.height
                              << ", \"logicalDpi\": 96, \"dpr\": 1}]}";
        const std::string platform = "offscreen:configfile=" + config;
        const int status =
            waitForThisTest(startThisTestAgain(name, {{"QT_QPA_PLATFORM", platform},
                                                      {"QT_SCALE_FACTOR", screen.scale},
                                                      {"WD_SMALL_SCREEN", screen.name}}));
        EXPECT_EQ(status, 0) << "the windows on " << screen.name << " (see the output above)";
#ifdef _WIN32
        std::remove(config.c_str());
#endif
    }
}

// The small screen this process was started for; fails the test when there is none or the
// platform did not take it.
inline const SmallScreen* smallScreenOfThisProcess() {
    const char* name = std::getenv("WD_SMALL_SCREEN");
    for (const SmallScreen& screen : kSmallScreens) {
        if (name != nullptr && std::string(name) == screen.name) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(area.size(), QSize(screen.logicalWidth, screen.logicalHeight))
                << "the offscreen platform did not take the screen";
            return &screen;
        }
    }
    ADD_FAILURE() << "run through runOnSmallScreens";
    return nullptr;
}

// A window (shown) fits the screen with a frame around it: its least size and the size it
// has, and it stands on the screen.
inline void expectFitsScreen(const QWidget* window, const std::string& what) {
    const QRect area = window->screen()->availableGeometry();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(least.width() + kFrameWidth, area.width()) << what << ": least width";
    EXPECT_LE(least.height() + kFrameHeight, area.height()) << what << ": least height";
    EXPECT_LE(window->width() + kFrameWidth, area.width()) << what << ": width opened at";
    EXPECT_LE(window->height() + kFrameHeight, area.height()) << what << ": height opened at";
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << what << ": stands at " << window->x() << "," << window->y();
}

// The control is shown whole inside its window.
inline void expectInSight(const QWidget* control, const std::string& what) {
    const QWidget* window = control->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(control->isVisible()) << what;
    EXPECT_TRUE(window->rect().contains(place))
        << what << " at " << place.x() << "," << place.y() << " " << place.width() << "x"
        << place.height() << " in a window of " << window->width() << "x" << window->height();
}

// The window's title fits its title bar: the text in the bold title font and three buttons.
inline void expectTitleWhole(const QWidget* window, const std::string& what) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 3 * 24;
    EXPECT_GE(window->width() + kFrameWidth, needed)
        << what << ": the title \"" << window->windowTitle().toStdString() << "\" is cut";
}

}  // namespace toolkit::test_support
