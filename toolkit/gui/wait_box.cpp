/*
 * Keeps the modal wait box tied to an engine that only ever calls report(). report() shows the box
 * on the first call of a wait and sets the text. It then runs the event loop with reporting_ set
 * and posts one check. The posted check runs from the event loop; if no report is running then,
 * the wait is over and finish() hides the box. "Отмена", Escape and the close button only set
 * stopAsked_, which report() hands back negated, so the engine decides when to stop.
 */
#include "toolkit/gui/wait_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "toolkit/gui/screen_fit.h"

namespace toolkit {

WaitBox::WaitBox(const QString& title)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      label_(new QLabel(this)),
      cancel_(new QPushButton(QString::fromUtf8("Отмена"), this)) {
    setObjectName(QStringLiteral("waitDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    label_->setObjectName(QStringLiteral("waitText"));
    label_->setMinimumWidth(420);
    label_->setWordWrap(true);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // runs without an end: nobody knows when the other one lets go
    bar->setTextVisible(false);
    cancel_->setObjectName(QStringLiteral("waitCancel"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    keepTitleWhole(this);
}

bool WaitBox::report(const QString& text) {
    if (!isVisible()) {
        stopAsked_ = false;  // a new wait
        show();
        cancel_->setFocus();
    }
    label_->setText(text);
    reporting_ = true;
    QApplication::processEvents();
    reporting_ = false;
    postCheck();
    return !stopAsked_;
}

void WaitBox::finish() {
    hide();
    stopAsked_ = false;
}

QString WaitBox::text() const {
    return label_->text();
}

void WaitBox::reject() {
    stopAsked_ = true;
}

void WaitBox::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the box up; it stays until the engine stops reporting and a posted
    // check hides it.
    event->ignore();
    stopAsked_ = true;
}

void WaitBox::postCheck() {
    if (!checkPosted_) {
        checkPosted_ = true;
        QTimer::singleShot(0, this, [this] { check(); });
    }
}

void WaitBox::check() {
    // Cleared before anything else, so the report that is still running can post a fresh check
    // when it returns.
    checkPosted_ = false;
    if (reporting_) {
        return;  // still waiting: the report posts the next check when it returns
    }
    finish();
}

}  // namespace toolkit
