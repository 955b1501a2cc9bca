/*
 * Implements the UI services with Qt dialogs. Each message, confirmation and file chooser first
 * ends any wait, then holds a ProgressHidden guard until the dialog returns, and takes its owner
 * from ownerOf. The progress box and the wait box are created on their first report and kept
 * between calls: endProgress destroys the progress box, while endWaiting only finishes the wait
 * box. Titles come from the owner window's caption or from a fixed text.
 */
#include "toolkit/gui/qt_ui_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/gui/progress_box.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/screen_fit.h"
#include "toolkit/gui/wait_box.h"

namespace toolkit {

namespace {

// The window a dialog belongs to: the one given, else the active window unless that is a
// progress box (hidden while the dialog is open), else the first visible window.
QWidget* ownerOf(WindowHandle owner) {
    if (owner != nullptr) {
        // The handle has to point to a QWidget.
        return static_cast<QWidget*>(owner);
    }
    QWidget* active = QApplication::activeWindow();
    // A progress box is passed over because the guard hides it while the dialog is open.
    if (active != nullptr && qobject_cast<ProgressBox*>(active) == nullptr && active->isVisible()) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only plain windows and dialogs count, so tooltips, pop-ups and other window types are
        // skipped.
        if (window->isVisible() && qobject_cast<ProgressBox*>(window) == nullptr &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)) {
            return window;
        }
    }
    // With no owner, the dialog has no parent.
    return nullptr;
}

// A message box of the programs: its title shown whole.
QMessageBox::StandardButton askInBox(QMessageBox::Icon icon, QWidget* owner, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton byDefault) {
    QMessageBox box(icon, title, text, buttons, owner);
    box.setDefaultButton(byDefault);
    keepTitleWhole(&box);
    box.exec();
    // In confirm, any answer other than Yes, including a close without a click, counts as No.
    return box.standardButton(box.clickedButton());
}

// A message box is titled with the caption of the window it belongs to.
QString titleFor(const QWidget* owner) {
    // `window()` means that a child control gives its window's caption. An empty caption falls
    // back to the application's display name.
    if (owner != nullptr && !owner->window()->windowTitle().isEmpty()) {
        return owner->window()->windowTitle();
    }
    return QApplication::applicationDisplayName();
}

}  // namespace

QStringList toNameFilters(const std::string& filter) {
    QStringList result;
    // Fields are numbered from 1 and are read in pairs (1,2), (3,4) and so on. The loop stops at
    // the first pair where both fields come back empty.
    std::size_t index = 1;
    for (;;) {
        const std::string caption = FieldOf(filter, static_cast<int>(index), '|');
        const std::string patterns = FieldOf(filter, static_cast<int>(index + 1), '|');
        if (caption.empty() && patterns.empty()) {
            break;
        }
        QString spaced = toQString(patterns);
        // Qt separates the patterns of one filter with spaces.
        spaced.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << toQString(caption) + QStringLiteral(" (") + spaced + QStringLiteral(")");
        index += 2;
    }
    return result;
}

QtUiServices::QtUiServices(int progressDelayMs) : progressDelayMs_(progressDelayMs) {}
QtUiServices::~QtUiServices() = default;

void QtUiServices::showInfo(const std::string& text) {
    // The wait is ended before the dialog opens.
    endWaiting();
    // The guard lives until the function returns, so the boxes reappear only after the dialog has
    // closed.
    const ProgressHidden inFront;
    QWidget* owner = ownerOf(nullptr);
    askInBox(QMessageBox::Information, owner, titleFor(owner), toQString(text), QMessageBox::Ok,
             QMessageBox::Ok);
}

void QtUiServices::showError(const std::string& text) {
    endWaiting();
    const ProgressHidden inFront;
    askInBox(QMessageBox::Critical, ownerOf(nullptr), toQString(cp1251("Ошибка")), toQString(text),
             QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUiServices::confirm(const std::string& text) {
    endWaiting();
    const ProgressHidden inFront;
    // No is the default button, so Enter on its own does not confirm.
    return askInBox(QMessageBox::Question, ownerOf(nullptr), toQString(cp1251("Подтверждение")),
                    toQString(text), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtUiServices::chooseFile(const FileRequest& request) {
    endWaiting();
    const ProgressHidden inFront;
    QFileDialog dialog(ownerOf(request.owner));
    dialog.setObjectName(QStringLiteral("chooseFileDialog"));
    // This uses Qt's own widget dialog instead of the platform's, so the object name set above
    // names a real widget in the program.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    using Kind = FileRequest::Kind;
    switch (request.kind) {
        case Kind::ExistingFile:
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Kind::Folder:
            // a folder chooser: the name box starts empty, and the request's file name stands
            // for the chosen folder in the result
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Kind::NewFile:
            // the caller asks before it replaces a file
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            break;
    }
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(toQString(request.initialFolder));
    }
    const QStringList filters = toNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // `filterIndex` counts from 1. For example, 2 with two filters selects filters.at(1). A value
    // out of range leaves Qt's first filter selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    }
    if (request.kind != Kind::Folder) {
        dialog.selectFile(toQString(request.fileName));
    }
    // A cancelled dialog gives nullopt, and so does an accepted one with nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    if (request.kind == Kind::Folder) {
        // For example, the chosen folder "/data/out" with fileName "list.txt" gives
        // "/data/out/list.txt". Characters outside Windows-1251 become "?".
        return fromQString(chosen) + "/" + request.fileName;
    }
    return fromQString(chosen);
}

void QtUiServices::beginBusy() {
    // Qt stacks override cursors, so each beginBusy needs exactly one endBusy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::endBusy() {
    QApplication::restoreOverrideCursor();
}

void QtUiServices::showProgress(const std::string& stage, int percent) {
    if (!progress_) {
        // no parent: the box must not be deleted by a window that closes before it
        progress_ = std::make_unique<ProgressBox>(titleFor(ownerOf(nullptr)), progressDelayMs_);
    }
    progress_->report(toQString(stage), percent);
}

void QtUiServices::endProgress() {
    // Destroying the box removes its input filter and lowers the live count, so workRunning turns
    // false.
    progress_.reset();
}

bool QtUiServices::showWaiting(const std::string& text) {
    if (!waiting_) {
        // no parent, as the progress box
        waiting_ = std::make_unique<WaitBox>(titleFor(ownerOf(nullptr)));
    }
    // This passes on the wait box's own answer unchanged.
    return waiting_->report(toQString(text));
}

void QtUiServices::endWaiting() {
    if (waiting_) {
        // The box object is kept and reused by the next wait.
        waiting_->finish();
    }
}

}  // namespace toolkit
