#include "toolkit/gui/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdio>

namespace toolkit {

namespace {

// The button whose dialog is rendered, as taken from the arguments (the programs' entries
// hand only the file on to renderScreenshot).
QString& dialogButton() {
    static QString button;
    return button;
}

// The value of option `name` taken out of the arguments, or an empty text.
QString takeOption(std::vector<std::string>& arguments, const std::string& name) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) {
            const QString value = QString::fromLocal8Bit(arguments[i + 1].c_str());
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return value;
        }
    }
    return {};
}

bool savePicture(QWidget& widget, const QString& file) {
    if (!widget.grab().save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", QFileInfo(file).absoluteFilePath().toLocal8Bit().constData());
    return true;
}

// Clicks the button and renders the modal dialog it opens; false (with a message) when
// there is no such button, no dialog comes up or the file cannot be written.
bool renderDialogOf(QWidget& window, const QString& buttonName, const QString& file) {
    auto* button = window.findChild<QAbstractButton*>(buttonName);
    if (button == nullptr) {
        std::fprintf(stderr, "the window has no button %s\n", buttonName.toLocal8Bit().constData());
        return false;
    }
    bool seen = false;
    bool saved = false;
    QTimer capture;
    QObject::connect(&capture, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &window || seen) {
            return;
        }
        seen = true;
        QApplication::processEvents();
        saved = savePicture(*modal, file);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    capture.start(200);
    button->click();
    if (!seen) {
        std::fprintf(stderr, "the button %s opened no dialog\n",
                     buttonName.toLocal8Bit().constData());
    }
    return seen && saved;
}

}  // namespace

QString takeScreenshotOption(std::vector<std::string>& arguments) {
    const QString file = takeOption(arguments, "--screenshot");
    dialogButton() = takeOption(arguments, "--screenshot-dialog");
    return file;
}

int renderScreenshot(QApplication& app, QWidget& window, const std::function<void()>& startUp,
                     const QString& file, const QElapsedTimer& programStart,
                     const std::function<std::size_t()>& listedRows) {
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
    const qint64 filled = programStart.elapsed();
    std::printf("rows: %zu, window filled %lld ms after the program started\n", listedRows(),
                static_cast<long long>(filled));
    if (!dialogButton().isEmpty()) {
        closer.stop();
        return renderDialogOf(window, dialogButton(), file) ? 0 : 1;
    }
    return savePicture(window, file) ? 0 : 1;
}

}  // namespace toolkit
