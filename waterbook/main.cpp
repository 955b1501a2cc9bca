/*
 * Starts the program. With a screenshot option, it renders the main window to an image and skips
 * the Qt UI services; otherwise it installs those services, opens the window and runs the event
 * loop.
 */
#include <QApplication>
#include <QElapsedTimer>

#include <string>
#include <vector>

#include "toolkit/core/program_arguments.h"
#include "toolkit/gui/close_on_signal.h"
#include "toolkit/gui/qt_ui_services.h"
#include "toolkit/gui/russian_translations.h"
#include "toolkit/gui/screenshot.h"
#include "waterbook/gui/main_form.h"

// Program entry: creates the main window and runs the event loop.
int main(int argc, char** argv) {
    // The timer starts before QApplication, so the time passed to the screenshot includes
    // application set-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    toolkit::installRussianTranslations(app);
    std::vector<std::string> arguments = toolkit::programArguments(argc, argv);
    const QString screenshot = toolkit::takeScreenshotOption(arguments);
    if (!screenshot.isEmpty()) {
        waterbook::TfmMain window(std::move(arguments));
        return toolkit::renderScreenshot(
            app, window,
            [&] {
                // The start-up runs here only if showing the window has not run it, so it never
                // runs twice and the list is loaded before rendering.
                if (!window.startedUp()) {
                    window.FormActivate();
                }
            },
            screenshot, sinceStart, [&] { return window.rowList().size(); });
    }
    toolkit::QtUiServices ui;
    // installed is declared before the window, so the window is destroyed first while the services
    // are still installed.
    toolkit::ScopedUi installed(ui);
    waterbook::TfmMain window(std::move(arguments));
    toolkit::closeOnSignal(window);
    window.logic().clearHandOff();
    window.show();
    return app.exec();
}
