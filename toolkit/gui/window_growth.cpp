/*
 * Lets a main window grow beyond its design size by anchoring each direct child widget to the
 * list's design rectangle. letWindowGrow makes the design both the minimum and the current size,
 * then creates a WindowGrowth owned by the window. Its constructor records every child's design
 * geometry and the edges it follows. Its event filter places all recorded children again on each
 * resize of the window.
 */
#include "toolkit/gui/window_growth.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace toolkit {
namespace {

// Where a control goes when the window is `dx` wider and `dy` taller than its design.
struct Anchor {
    QPointer<QWidget> widget;
    QRect design;
    bool grows = false;   // the list
    bool right = false;   // follows the right edge
    bool bottom = false;  // follows the bottom edge

    // The list widens and lengthens by the growth while the other controls only shift. With dx 200
    // and dy 100, a bottom-right button moves by (200, 100) and a bottom-left one by (0, 100).
    QRect placed(int dx, int dy) const {
        if (grows) {
            return design.adjusted(0, 0, dx, dy);
        }
        return design.translated(right ? dx : 0, bottom ? dy : 0);
    }
};

class WindowGrowth : public QObject {
  public:
    WindowGrowth(QWidget* window, QWidget* list, QSize design, int rightFrom)
        : QObject(window), window_(window), design_(design) {
        const QRect listRect = list->geometry();
        for (QObject* child : window->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget == nullptr || widget->isWindow()) {
                continue;  // dialogs and menus are windows of their own
            }
            Anchor anchor{widget, widget->geometry()};
            anchor.grows = widget == list;
            // QRect::bottom() and right() are the last pixel inside, so a control starting on the
            // list's last row or column already counts as below or right of it.
            anchor.bottom = anchor.design.top() >= listRect.bottom();
            anchor.right = anchor.design.left() >= listRect.right() ||
                           (anchor.bottom && anchor.design.left() >= rightFrom);
            anchors_.push_back(anchor);
        }
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) {
            // Clamped at zero: a window smaller than the design leaves every control at its design
            // place.
            const int dx = std::max(0, window_->width() - design_.width());
            const int dy = std::max(0, window_->height() - design_.height());
            for (const Anchor& anchor : anchors_) {
                // The QPointer skips controls that have been deleted since.
                if (anchor.widget) {
                    anchor.widget->setGeometry(anchor.placed(dx, dy));
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* window_;
    QSize design_;
    std::vector<Anchor> anchors_;
};

}  // namespace

void letWindowGrow(QWidget* window, QWidget* list, QSize design, int rightFrom) {
    window->setMinimumSize(design);
    window->resize(design);
    new WindowGrowth(window, list, design, rightFrom);
}

}  // namespace toolkit
