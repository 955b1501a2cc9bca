#include "toolkit/gui/progress_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QVBoxLayout>

#include <algorithm>

namespace toolkit {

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
    sinceStart_.start();
}

void ProgressBox::report(const QString& stage, int percent) {
    label_->setText(stage);
    bar_->setValue(std::clamp(percent, 0, 100));
    if (!wanted_ && sinceStart_.elapsed() >= delayMs_) {
        wanted_ = true;
    }
    if (wanted_ && heldBack_ == 0 && !isVisible()) {
        show();
    }
    QApplication::processEvents();
}

void ProgressBox::holdBack() {
    ++heldBack_;
    hide();
}

void ProgressBox::release() {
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
