#pragma once

#include <QDialog>

#include "toolkit/core/conf_dialog_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace toolkit {

// The settings dialog "Настройка" of both programs: directories folder, administration,
// division and employee; connection test, index rebuild, save and exit. The program's part
// comes in a ConfProgram.
class TfmConf : public QDialog {
    Q_OBJECT

  public:
    TfmConf(ConfProgram program, ConfSettings settings, QWidget* parent = nullptr);

    void FormActivate();
    void BosnClick();
    void CBbvuClick();
    void BtestClick();
    void BzapClick();
    void BreindClick();
    void BexitClick();

    const ConfDialogLogic& logic() const { return logic_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showDivisions();

    ConfDialogLogic logic_;
    bool activated_ = false;

    QLabel* Label1;
    QLineEdit* Edirsp;
    QToolButton* Bosn;
    QLabel* Label2;
    QComboBox* CBbvu;
    QLabel* Label3;
    QComboBox* CBovr;
    QLabel* Label4;
    QLineEdit* Esotr;
    QPushButton* Breind;
    QLabel* Lreind;
    QPushButton* Btest;
    QLabel* Ltest;
    QPushButton* Bzap;
    QPushButton* Bexit;
};

}  // namespace toolkit
