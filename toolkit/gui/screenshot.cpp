#include "toolkit/gui/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdio>

namespace toolkit {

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

int RenderScreenshot(QApplication& app, QWidget& window, const std::function<void()>& startUp,
                     const QString& file, const std::function<void()>& filled) {
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    closer.start(100);
    window.show();
    startUp();
    app.processEvents();
    if (filled) {
        filled();
    }
    if (!window.grab().save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QFileInfo(file).absoluteFilePath().toLocal8Bit().constData());
    return 0;
}

}  // namespace toolkit
