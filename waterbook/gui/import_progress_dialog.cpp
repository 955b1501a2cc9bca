/*
 * Creates a modal progress dialog with no known total on the first report, then updates its row
 * count on each later report. Qt parenting ties the dialog to `owner_`. The QPointer turns null if
 * the owner deletes it first, so the destructor's delete is then a no-op.
 */
#include "waterbook/gui/import_progress_dialog.h"

#include <QApplication>
#include <QProgressDialog>

#include "toolkit/gui/screen_fit.h"

namespace waterbook {

ImportProgressDialog::ImportProgressDialog(QWidget* owner) : owner_(owner) {}

ImportProgressDialog::~ImportProgressDialog() {
    delete dialog_.data();
}

bool ImportProgressDialog::report(std::int64_t rowsSoFar) {
    if (!dialog_) {
        dialog_ = new QProgressDialog(owner_);
        dialog_->setObjectName(QStringLiteral("importProgress"));
        dialog_->setWindowTitle(QString::fromUtf8("Справочник водных объектов"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setCancelButtonText(QString::fromUtf8("Прервать"));
        // A range of 0..0 shows a busy indicator instead of a percentage.
        dialog_->setRange(0, 0);  // the total is not known before the last row
        dialog_->setMinimumDuration(0);
        // With autoClose and autoReset off, only destruction removes the dialog, and its cancel
        // state stays readable.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        toolkit::keepTitleWhole(dialog_.data());
        dialog_->show();
    }
    dialog_->setLabelText(
        QString::fromUtf8("Загрузка справочника из центральной базы данных: %1 записей")
            .arg(rowsSoFar));
    // Without this, during a blocking import the label would not repaint and a click on "Прервать"
    // would never reach wasCanceled.
    QApplication::processEvents();
    return !dialog_->wasCanceled();
}

}  // namespace waterbook
