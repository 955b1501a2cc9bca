#include "toolkit/gui/qt_ui_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>

#include <algorithm>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/gui/qt_text.h"

namespace toolkit {

namespace {

QWidget* ownerOf(WindowHandle owner) {
    return owner != nullptr ? static_cast<QWidget*>(owner) : QApplication::activeWindow();
}

QString applicationTitle() {
    return QApplication::applicationDisplayName();
}

}  // namespace

QStringList toNameFilters(const std::string& filter) {
    QStringList result;
    std::size_t index = 1;
    for (;;) {
        const std::string caption = FieldOf(filter, static_cast<int>(index), '|');
        const std::string patterns = FieldOf(filter, static_cast<int>(index + 1), '|');
        if (caption.empty() && patterns.empty()) {
            break;
        }
        QString spaced = toQString(patterns);
        spaced.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << toQString(caption) + QStringLiteral(" (") + spaced + QStringLiteral(")");
        index += 2;
    }
    return result;
}

QtUiServices::QtUiServices() = default;
QtUiServices::~QtUiServices() = default;

void QtUiServices::showInfo(const std::string& text) {
    QMessageBox::information(ownerOf(nullptr), applicationTitle(), toQString(text));
}

void QtUiServices::showError(const std::string& text) {
    QMessageBox::critical(ownerOf(nullptr), toQString(cp1251("Ошибка")), toQString(text));
}

bool QtUiServices::confirm(const std::string& text) {
    return QMessageBox::question(ownerOf(nullptr), toQString(cp1251("Подтверждение")),
                                 toQString(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtUiServices::chooseFile(const FileRequest& request) {
    QFileDialog dialog(ownerOf(request.owner));
    dialog.setObjectName(QStringLiteral("chooseFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(toQString(request.initialFolder));
    }
    const QStringList filters = toNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    }
    dialog.selectFile(toQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return fromQString(dialog.selectedFiles().constFirst());
}

void QtUiServices::beginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::endBusy() {
    QApplication::restoreOverrideCursor();
}

void QtUiServices::showProgress(const std::string& stage, int percent) {
    if (!progress_) {
        // no parent: the dialog must not be deleted by a window that closes before it
        progress_ = std::make_unique<QProgressDialog>();
        progress_->setObjectName(QStringLiteral("progressDialog"));
        progress_->setWindowTitle(applicationTitle());
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setCancelButton(nullptr);
        progress_->setRange(0, 100);
        progress_->setMinimumDuration(500);
    }
    progress_->setLabelText(toQString(stage));
    progress_->setValue(std::clamp(percent, 0, 100));
    QApplication::processEvents();
}

void QtUiServices::endProgress() {
    progress_.reset();
}

}  // namespace toolkit
