#include "toolkit/gui/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>

namespace toolkit {
namespace {

// Pause before a close is asked for again (a modal dialog going away, a busy window).
constexpr int kRetryMs = 50;

// The pipe from the signal handler to the event loop: [0] read, [1] write; both ends
// non-blocking, so that a handler never waits on a full pipe.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: write(2), with errno kept for the interrupted code.
void onSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void closeWhenFree(QPointer<QWidget> window) {
    if (window.isNull() || !window->isVisible()) {
        QCoreApplication::quit();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    } else if (window->close()) {
        QCoreApplication::quit();  // windows the main one opened without a parent go with it
        return;
    }
    QTimer::singleShot(kRetryMs, window, [window] { closeWhenFree(window); });
}

}  // namespace

void closeOnSignal(QWidget& window) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // no pipe, no handler: the signals end the program as they always did
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window,
                     [target = QPointer<QWidget>(&window)] {
                         unsigned char numbers[16];
                         while (::read(signalPipe[0], numbers, sizeof numbers) > 0) {
                         }
                         closeWhenFree(target);
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace toolkit
