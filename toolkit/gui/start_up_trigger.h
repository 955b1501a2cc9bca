#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace toolkit {

// Runs a window's start-up exactly once: as soon as the window is first shown (from the
// event loop, once the show has gone out to the display) or first activated, whichever
// comes first. A window manager that holds the focus back, or no window manager at all,
// does not keep the window empty.
class StartUpTrigger : public QObject {
    Q_OBJECT

  public:
    StartUpTrigger(QWidget* window, std::function<void()> startUp);

    // The start-up has run some other way (called directly): it is not run again.
    void markDone() { done_ = true; }
    bool done() const { return done_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fire();

    std::function<void()> startUp_;
    bool done_ = false;
};

}  // namespace toolkit
