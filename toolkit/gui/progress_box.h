#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <vector>

class QLabel;
class QProgressBar;

namespace toolkit {

// The progress of work that cannot be stopped (index builds, restructure, pack, imports):
// a caption over a bar, modal for the whole program. It has no cancel button, no title-bar
// close button, and neither Escape nor a close request of the window manager closes it, so
// it never suggests that the work stopped. It comes up on its own only when the work has
// lasted `delayMs` and no other dialog is open over it: no timer of its own ever shows it
// inside another dialog's event loop. From its creation to its end, also before it comes
// up, the program takes no input and no window closes, but in a dialog opened over the work
// (a message, a question, the file chooser) and in the box itself.
class ProgressBox : public QDialog {
    Q_OBJECT

  public:
    explicit ProgressBox(const QString& title, int delayMs = 500);
    ~ProgressBox() override;

    // Whether a progress box exists: work is running, whether or not its box is up yet.
    static bool workRunning();

    // New caption and percentage; shows the box once the delay has passed (unless held
    // back) and lets the event loop run.
    void report(const QString& stage, int percent);
    // While held back (calls nest) the box stays hidden, whatever `report` is told.
    void holdBack();
    void release();

    QString stage() const;
    int percent() const;

  public slots:
    void reject() override;  // Escape: nothing happens

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether input to `target` goes through: it belongs to the box, or to a modal dialog (or
    // its pop-up) opened since the work began.
    bool takesInput(const QWidget* target) const;

    QLabel* label_;
    QProgressBar* bar_;
    QElapsedTimer sinceStart_;
    int delayMs_;
    int heldBack_ = 0;
    bool wanted_ = false;             // the delay has passed: shown whenever not held back
    QPointer<QWidget> modalAtStart_;  // the dialog the work was started from, if any
};

// Hides every progress box and progress dialog of the program for the lifetime of the guard
// (a message, confirmation or file chooser is open), and shows them again afterwards, so
// that the dialog in between takes every key and click whatever the timing.
class ProgressHidden {
  public:
    ProgressHidden();
    ~ProgressHidden();
    ProgressHidden(const ProgressHidden&) = delete;
    ProgressHidden& operator=(const ProgressHidden&) = delete;

  private:
    std::vector<QPointer<QWidget>> hidden_;
    std::vector<QPointer<ProgressBox>> heldBack_;
};

}  // namespace toolkit
