#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>

class QProgressDialog;
class QWidget;

namespace waterbook {

// The progress of the import from the central database: a modal dialog with the count of
// rows so far and a button that stops the import. It appears with the first report and
// keeps the program responsive: every report lets the event loop run.
class ImportProgressDialog {
  public:
    explicit ImportProgressDialog(QWidget* owner);
    ~ImportProgressDialog();
    ImportProgressDialog(const ImportProgressDialog&) = delete;
    ImportProgressDialog& operator=(const ImportProgressDialog&) = delete;

    // Shows the count; false once the user has asked to stop.
    bool report(std::int64_t rowsSoFar);

  private:
    QWidget* owner_;
    QPointer<QProgressDialog> dialog_;
};

}  // namespace waterbook
