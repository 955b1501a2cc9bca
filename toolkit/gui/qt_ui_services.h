#pragma once

#include <QStringList>

#include <memory>

#include "toolkit/core/ui_services.h"

class QProgressDialog;

namespace toolkit {

// The UI services of the programs: real Qt message boxes, file-open dialog, busy cursor and
// progress dialog. Dialogs belong to the owner window given, or to the active window.
class QtUiServices : public UiServices {
  public:
    QtUiServices();
    ~QtUiServices() override;

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beginBusy() override;
    void endBusy() override;
    void showProgress(const std::string& stage, int percent) override;
    void endProgress() override;

  private:
    std::unique_ptr<QProgressDialog> progress_;
};

// The Qt name filters of a filter text of caption and pattern pairs joined by "|":
// "Dbase|*.DBF;*.MDX" gives "Dbase (*.DBF *.MDX)".
QStringList toNameFilters(const std::string& filter);

}  // namespace toolkit
