#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace toolkit::test_support {

// One application for the whole test program, on the platform the test environment
// selects (offscreen unless told otherwise; never a real display by accident).
inline void ensureApplication(const char* programName) {
    if (QApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// Runs `answer` on the next modal window that opens, from the event loop of that window.
inline void whenModalOpens(std::function<void(QWidget*)> answer, int triesLeft = 200) {
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && triesLeft > 0) {
            whenModalOpens(std::move(answer), triesLeft - 1);
            return;
        }
        answer(modal);
    });
}

}  // namespace toolkit::test_support
