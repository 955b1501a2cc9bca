#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/core/program_arguments.h"
#include "toolkit/gui/qt_ui_services.h"
#include "waterbook/gui/main_form.h"

namespace {

// "--screenshot FILE" anywhere on the command line: the file, and the arguments without it.
QString TakeScreenshotOption(std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--screenshot") {
            const QString file = QString::fromLocal8Bit(arguments[i + 1].c_str());
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return file;
        }
    }
    return {};
}

// Renders the main window after its start-up into a PNG file and ends the program. Messages
// go to the standard error stream and modal dialogs are closed, since nobody can answer.
int RunScreenshot(QApplication& app, std::vector<std::string> arguments, const QString& file) {
    waterbook::TfmMain window(std::move(arguments));
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    closer.start(100);
    window.show();
    if (!window.startedUp()) {
        window.FormActivate();
    }
    app.processEvents();
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "waterbook: cannot write %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QFileInfo(file).absoluteFilePath().toLocal8Bit().constData());
    return 0;
}

}  // namespace

// Program entry: creates the main window and runs the event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> arguments = toolkit::ProgramArguments(argc, argv);
    const QString screenshot = TakeScreenshotOption(arguments);
    if (!screenshot.isEmpty()) {
        return RunScreenshot(app, std::move(arguments), screenshot);
    }
    toolkit::QtUiServices ui;
    toolkit::ScopedUi installed(ui);
    waterbook::TfmMain window(std::move(arguments));
    window.show();
    return app.exec();
}
