#pragma once

#include <QDialog>

#include "partybook/core/details_view.h"
#include "partybook/core/water_user.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace partybook {

// The water-user form "Корректировка данных водопользователя": one record of INN.DBF with
// every field, read-only, and the identifier checks run when their boxes are left. Only
// "Отмена" acts; "Записать" stays disabled.
class TfmNewVP : public QDialog {
    Q_OBJECT

  public:
    // `mainAdministration`: the position chosen in the main window's `CBB` (-1: none).
    TfmNewVP(const WaterUser& user, const toolkit::DirectorySettings& settings,
             int mainAdministration, QWidget* parent = nullptr);

    void EinnExit();
    void EokpoExit();
    void EogrnExit();
    void CBbvuClick(int index);
    void BotmClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void showView(const DetailsView& view);

    QLineEdit* Einn;
    QLabel* Linnerr;
    QLineEdit* Ename;
    QLineEdit* Eokpo;
    QLabel* Lokpoerr;
    QComboBox* CBokpf;
    QComboBox* CBokfs;
    QComboBox* CBokved;
    QLineEdit* Eokonx;
    QLineEdit* Eogrn;
    QLabel* Logrnerr;
    QComboBox* CBtip;
    QLineEdit* Euadr;
    QLineEdit* Efadr;
    QComboBox* CBbvu;
    QComboBox* CBovr;
    QLineEdit* Esotr;
    QLineEdit* PBdat;
    QPushButton* Bzap;
    QPushButton* Botm;
};

}  // namespace partybook
