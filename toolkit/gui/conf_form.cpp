#include "toolkit/gui/conf_form.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "toolkit/core/choose_file.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/qt_text.h"

namespace toolkit {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    return MakeCaption(parent, name, left, top, 140, text);
}

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void Fill(QComboBox* box, const std::vector<std::string>& lines, int selected) {
    box->clear();
    for (const std::string& line : lines) {
        box->addItem(toQString(line));
    }
    box->setCurrentIndex(selected);
}

}  // namespace

TfmConf::TfmConf(ConfProgram program, ConfSettings settings, QWidget* parent)
    : QDialog(parent), logic_(std::move(program), settings) {
    setObjectName("fmConf");
    setWindowTitle(QString::fromUtf8("Настройка"));
    setFixedSize(560, 250);

    Label1 = MakeLabel(this, "Label1", "Путь к справочникам:", 10, 12);
    Edirsp = MakeWidget<QLineEdit>(this, "Edirsp", 150, 8, 360, 23);
    Edirsp->setReadOnly(true);
    Edirsp->installEventFilter(this);
    Bosn = MakeWidget<QToolButton>(this, "Bosn", 516, 8, 26, 23);
    Bosn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Label2 = MakeLabel(this, "Label2", "БВУ:", 10, 44);
    CBbvu = MakeWidget<QComboBox>(this, "CBbvu", 150, 40, 392, 23);
    CBbvu->setMaxVisibleItems(16);
    CBbvu->installEventFilter(this);
    Label3 = MakeLabel(this, "Label3", "ОВР:", 10, 76);
    CBovr = MakeWidget<QComboBox>(this, "CBovr", 150, 72, 392, 23);
    CBovr->setMaxVisibleItems(16);
    Label4 = MakeLabel(this, "Label4", "Сотрудник:", 10, 108);
    Esotr = MakeWidget<QLineEdit>(this, "Esotr", 150, 104, 392, 23);
    Breind = MakeWidget<QPushButton>(this, "Breind", 10, 140, 150, 27);
    Breind->setText(QString::fromUtf8("Переиндексация"));
    Lreind = MakeWidget<QLabel>(this, "Lreind", 170, 140, 372, 27);
    Lreind->setText(QString::fromUtf8("Переиндексация завершена"));
    Lreind->setStyleSheet("color: blue; font-weight: bold;");
    Lreind->setWordWrap(true);
    Lreind->setVisible(false);
    Btest = MakeWidget<QPushButton>(this, "Btest", 10, 175, 150, 27);
    Btest->setText(QString::fromUtf8("Проверить соединение"));
    Ltest = MakeWidget<QLabel>(this, "Ltest", 170, 175, 372, 27);
    MakeBold(Ltest);
    Bzap = MakeWidget<QPushButton>(this, "Bzap", 330, 212, 100, 30);
    Bzap->setText(QString::fromUtf8("Записать"));
    MakeBold(Bzap);
    Bexit = MakeWidget<QPushButton>(this, "Bexit", 442, 212, 100, 30);
    Bexit->setText(QString::fromUtf8("Выход"));
    MakeBold(Bexit);
    Bzap->setAutoDefault(false);
    Bexit->setAutoDefault(false);

    connect(Bosn, &QToolButton::clicked, this, [this] { BosnClick(); });
    connect(CBbvu, &QComboBox::activated, this, [this] { CBbvuClick(); });
    connect(CBovr, &QComboBox::activated, this,
            [this](int index) { logic_.chooseDivision(index); });
    connect(Btest, &QPushButton::clicked, this, [this] { BtestClick(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Breind, &QPushButton::clicked, this, [this] { BreindClick(); });
    connect(Bexit, &QPushButton::clicked, this, [this] { BexitClick(); });
}

void TfmConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TfmConf::FormActivate() {
    const ConfView& view = logic_.activate();
    Edirsp->setText(toQString(view.folder));
    Fill(CBbvu, view.administrations, view.administration);
    showDivisions();
    Esotr->setText(toQString(view.employee));
}

void TfmConf::showDivisions() {
    Fill(CBovr, logic_.view().divisions, logic_.view().division);
}

void TfmConf::BosnClick() {
    Edirsp->setText(toQString(ChooseFile(fromQString(Edirsp->text()), 2, this, "Default")));
    Ltest->clear();
}

void TfmConf::CBbvuClick() {
    logic_.chooseAdministration(CBbvu->currentIndex());
    showDivisions();
}

void TfmConf::BtestClick() {
    Ltest->setText(toQString(ConnectionTestRunningText()));
    Ltest->repaint();
    Ltest->setText(toQString(logic_.testConnection(fromQString(Edirsp->text()))));
}

void TfmConf::BzapClick() {
    if (logic_.save(fromQString(Edirsp->text()), CBbvu->currentIndex(), CBovr->currentIndex(),
                    fromQString(Esotr->text()))) {
        accept();
    }
}

void TfmConf::BreindClick() {
    Lreind->setVisible(logic_.rebuildIndex());
}

void TfmConf::BexitClick() {
    reject();
}

bool TfmConf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == Edirsp) {
            Ltest->clear();
        } else if (watched == CBbvu) {
            CBbvuClick();
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace toolkit
