#include "toolkit/gui/start_up_trigger.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace toolkit {

StartUpTrigger::StartUpTrigger(QWidget* window, std::function<void()> startUp)
    : QObject(window), startUp_(std::move(startUp)) {
    window->installEventFilter(this);
}

bool StartUpTrigger::eventFilter(QObject* watched, QEvent* event) {
    // run from the event loop, not inside show(): the window is on the display first
    if (!done_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        QTimer::singleShot(0, this, [this] { fire(); });
    }
    return QObject::eventFilter(watched, event);
}

void StartUpTrigger::fire() {
    if (done_) {
        return;
    }
    done_ = true;
    startUp_();
}

}  // namespace toolkit
