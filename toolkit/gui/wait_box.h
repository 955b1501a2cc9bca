#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace toolkit {

// The wait for what another workstation or program holds (a lock of a shared table): a text
// over a running bar and an "Отмена" button, modal for the whole program. Unlike the progress
// box it can be stopped: "Отмена", Escape and the window's close button ask to stop waiting.
//
// The engine that waits calls report() again and again while the wait lasts and says
// nothing when it ends; the box hides itself the first time the event loop runs outside
// report() (a posted check that finds no report running), so it never outlives the wait by
// more than the work that follows without letting the event loop run.
class WaitBox : public QDialog {
    Q_OBJECT

  public:
    explicit WaitBox(const QString& title);

    // New text; shows the box and lets the event loop run (a click on "Отмена"). False once
    // the user has asked to stop this wait.
    bool report(const QString& text);
    // Hides the box; the next report starts a new wait.
    void finish();

    QString text() const;

  public slots:
    void reject() override;  // Escape: stop waiting

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void postCheck();
    void check();

    QLabel* label_;
    QPushButton* cancel_;
    bool reporting_ = false;
    bool checkPosted_ = false;
    bool stopAsked_ = false;
};

}  // namespace toolkit
