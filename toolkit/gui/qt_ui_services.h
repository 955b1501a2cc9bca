#pragma once

#include <QStringList>

#include <memory>

#include "toolkit/core/ui_services.h"

namespace toolkit {

class ProgressBox;
class WaitBox;

// The UI services of the programs: real Qt message boxes, file-open dialog, busy cursor,
// progress box and the box of a wait for another workstation (wait_box.h). Dialogs belong to
// the owner window given, or to the active window; while a message, confirmation or file
// chooser is open every progress box is hidden, so that the dialog is in front and takes
// Enter and clicks (a wait is over by then: its box goes).
class QtUiServices : public UiServices {
  public:
    // `progressDelayMs`: how long work runs before its progress box comes up.
    explicit QtUiServices(int progressDelayMs = 500);
    ~QtUiServices() override;

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beginBusy() override;
    void endBusy() override;
    void showProgress(const std::string& stage, int percent) override;
    void endProgress() override;
    bool showWaiting(const std::string& text) override;

  private:
    void endWaiting();

    int progressDelayMs_;
    std::unique_ptr<ProgressBox> progress_;
    std::unique_ptr<WaitBox> waiting_;
};

// The Qt name filters of a filter text of caption and pattern pairs joined by "|":
// "Dbase|*.DBF;*.MDX" gives "Dbase (*.DBF *.MDX)".
QStringList toNameFilters(const std::string& filter);

}  // namespace toolkit
