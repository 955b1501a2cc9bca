/*
 * Shows a progress dialog that comes up only after a delay and blocks input for the whole
 * application while it exists. The constructor installs an application-wide event filter and the
 * destructor removes it, so the blocking covers the box's whole life, also before it is shown. A
 * module counter records how many boxes are alive. The call order is construction, then `report`
 * calls, then destruction. ProgressHidden brackets another dialog with holdBack and release on
 * each box, and hides and reshows each visible QProgressDialog.
 */
#include "toolkit/gui/progress_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QVBoxLayout>

#include <algorithm>

#include "toolkit/gui/screen_fit.h"

namespace toolkit {
namespace {

// The constructor increments this and the destructor decrements it; workRunning reads it.
int boxesAlive = 0;

// Anything not listed here, such as paint, timer and resize events, still passes, so the program
// keeps drawing while input is blocked.
bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

// There is no parent, so the box is a top-level window. CustomizeWindowHint with only
// WindowTitleHint gives a title bar without a close button.
ProgressBox::ProgressBox(const QString& title, int delayMs)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      delayMs_(delayMs) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    label_->setObjectName(QStringLiteral("progressStage"));
    label_->setMinimumWidth(360);
    label_->setWordWrap(true);
    bar_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    // This measures the title, so it comes after setWindowTitle.
    keepTitleWhole(this);
    // This records the dialog the work began from, so takesInput keeps blocking it even while it
    // is still the active modal widget.
    modalAtStart_ = QApplication::activeModalWidget();
    ++boxesAlive;
    qApp->installEventFilter(this);
    sinceStart_.start();
}

ProgressBox::~ProgressBox() {
    qApp->removeEventFilter(this);
    --boxesAlive;
}

bool ProgressBox::workRunning() {
    return boxesAlive > 0;
}

// For example, if work starts from dialog D, D stays the active modal and is blocked; a message
// box opened later becomes the active modal and its clicks, and those of its pop-up, go through.
bool ProgressBox::takesInput(const QWidget* target) const {
    const QWidget* window = target->window();
    if (window == this) {
        return true;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this || modal == modalAtStart_) {
        return false;
    }
    return window == modal || window == QApplication::activePopupWidget();
}

bool ProgressBox::eventFilter(QObject* watched, QEvent* event) {
    const auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr) {
        return false;  // the widget the event goes on to is judged
    }
    // Refusing the close both ignores the event and swallows it.
    if (event->type() == QEvent::Close && target->isWindow() && !takesInput(target)) {
        event->ignore();  // a window closing now would end what the work relies on
        return true;
    }
    return isInput(event->type()) && !takesInput(target);
}

void ProgressBox::report(const QString& stage, int percent) {
    label_->setText(stage);
    // For example, 130 shows as 100 and -5 shows as 0.
    bar_->setValue(std::clamp(percent, 0, 100));
    // Once set, `wanted_` stays set.
    if (!wanted_ && sinceStart_.elapsed() >= delayMs_) {
        wanted_ = true;
    }
    if (wanted_ && heldBack_ == 0 && !isVisible()) {
        show();
    }
    // This lets the box paint and show itself; the filter keeps input out meanwhile.
    QApplication::processEvents();
}

void ProgressBox::holdBack() {
    ++heldBack_;
    hide();
}

void ProgressBox::release() {
    // A release without a matching holdBack does nothing. The box reappears only when the last
    // hold ends and the delay has passed.
    if (heldBack_ > 0 && --heldBack_ == 0 && wanted_) {
        show();
    }
}

QString ProgressBox::stage() const {
    return label_->text();
}

int ProgressBox::percent() const {
    return bar_->value();
}

void ProgressBox::reject() {}

void ProgressBox::closeEvent(QCloseEvent* event) {
    event->ignore();
}

ProgressHidden::ProgressHidden() {
    // Boxes are held back even when hidden, so a box whose delay passes while the dialog is open
    // still stays down. Progress dialogs are taken only when visible, so only those are shown
    // again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<ProgressBox*>(window)) {
            box->holdBack();
            heldBack_.emplace_back(box);
        } else if (qobject_cast<QProgressDialog*>(window) != nullptr && window->isVisible()) {
            window->hide();
            hidden_.emplace_back(window);
        }
    }
}

ProgressHidden::~ProgressHidden() {
    for (const QPointer<ProgressBox>& box : heldBack_) {
        // QPointer skips a box or window that was deleted meanwhile.
        if (box) {
            box->release();
        }
    }
    for (const QPointer<QWidget>& window : hidden_) {
        if (window) {
            window->show();
        }
    }
}

}  // namespace toolkit
