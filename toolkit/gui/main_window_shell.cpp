/*
 * Finishes a main window once its controls are in place. It names and titles the window, lays it
 * out in bands, adds the list export commands and attaches a ShellEvents filter, which is a child
 * of the window and lives as long as it does. It then centres the window at the size it has by
 * then and returns the start-up trigger, which is also owned by the window.
 */
#include "toolkit/gui/main_window_shell.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "toolkit/core/show_info.h"
#include "toolkit/gui/list_export_actions.h"
#include "toolkit/gui/screen_fit.h"
#include "toolkit/gui/start_up_trigger.h"

namespace toolkit {
namespace {

// The right click over the window (or a control that leaves the click to it) and the
// window's close, seen before the window's own handlers, which still run.
class ShellEvents : public QObject {
  public:
    ShellEvents(QWidget& window, std::function<std::string()> versionText,
                std::function<void()> closing)
        : QObject(&window), versionText_(std::move(versionText)), closing_(std::move(closing)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed on the window only, and parent() is that window.
        if (watched != parent()) {
            return false;
        }
        // The cast holds because a MouseButtonRelease event is a QMouseEvent. An empty
        // `versionText_` shows nothing.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && versionText_) {
            ShowInfo(versionText_());
        } else if (event->type() == QEvent::Close && !closed_) {
            // `closed_` is set before `closing_` runs, so a close that is refused and then asked
            // for again does not run the closing work a second time.
            closed_ = true;
            if (closing_) {
                closing_();
            }
        }
        // Returning false lets the window handle every event itself as well.
        return false;
    }

  private:
    std::function<std::string()> versionText_;
    std::function<void()> closing_;
    bool closed_ = false;
};

}  // namespace

StartUpTrigger* setUpMainWindow(QWidget& window, MainWindowShell shell) {
    window.setObjectName("fmMain");
    window.setWindowTitle(QString::fromUtf8(shell.title));
    layOutInBands(window, shell.design, shell.bands);
    addListExportActions(window, *shell.list, std::move(shell.listTable));
    new ShellEvents(window, std::move(shell.versionText), std::move(shell.closing));
    placeOnScreen(&window);
    return new StartUpTrigger(&window, std::move(shell.startUp));
}

}  // namespace toolkit
