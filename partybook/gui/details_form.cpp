#include "partybook/gui/details_form.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/office_entries.h"
#include "partybook/core/okved_list.h"
#include "toolkit/core/date_text.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/qt_text.h"

namespace partybook {
namespace {

using toolkit::fromQString;
using toolkit::MakeWidget;
using toolkit::toQString;

// A caption on the left of a row of the form.
void Caption(QWidget* parent, const char* name, const char* text, int top) {
    toolkit::MakeCaption(parent, name, 10, top + 3, 145, text);
}

QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width, int maxLength) {
    auto* edit = MakeWidget<QLineEdit>(parent, name, left, top, width, 23);
    edit->setReadOnly(true);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

QLabel* ErrorLabel(QWidget* parent, const char* name, int left, int top) {
    auto* label = MakeWidget<QLabel>(parent, name, left, top + 3, 200, 17);
    label->setStyleSheet("color: red; font-weight: bold;");
    return label;
}

// A list that shows the field's text and selects its item; disabled, like every list of
// the form.
QComboBox* List(QWidget* parent, const char* name, int left, int top, int width) {
    auto* box = MakeWidget<QComboBox>(parent, name, left, top, width, 23);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEnabled(false);
    return box;
}

void Fill(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& item : items) {
        box->addItem(toQString(item));
    }
}

void Choose(QComboBox* box, const ListChoice& choice) {
    box->setCurrentIndex(choice.index);
    if (choice.index < 0) {
        box->setEditText(toQString(choice.text));
    }
}

}  // namespace

TfmNewVP::TfmNewVP(const WaterUser& user, const DetailsSettings& settings, int mainAdministration,
                   QWidget* parent)
    : QDialog(parent) {
    setObjectName("fmNewVP");
    setFixedSize(700, 520);
    buildControls();
    showView(
        detailsViewOf(user, settings, mainAdministration, toolkit::DateToText(toolkit::Today())));
}

void TfmNewVP::buildControls() {
    Caption(this, "Label1", "ИНН:", 10);
    Einn = Edit(this, "Einn", 160, 10, 140, 12);
    Linnerr = ErrorLabel(this, "Linnerr", 310, 10);
    Caption(this, "Label2", "Наименование:", 40);
    Ename = Edit(this, "Ename", 160, 40, 530, 0);
    Caption(this, "Label3", "ОКПО:", 70);
    Eokpo = Edit(this, "Eokpo", 160, 70, 140, 10);
    Lokpoerr = ErrorLabel(this, "Lokpoerr", 310, 70);
    Caption(this, "Label4", "ОКПФ:", 100);
    CBokpf = List(this, "CBokpf", 160, 100, 530);
    Fill(CBokpf, legalFormItems());
    Caption(this, "Label5", "ОКФС:", 130);
    CBokfs = List(this, "CBokfs", 160, 130, 530);
    Fill(CBokfs, ownershipFormItems());
    Caption(this, "Label6", "ОКВЭД:", 160);
    CBokved = List(this, "CBokved", 160, 160, 530);
    Fill(CBokved, okvedItems());
    Caption(this, "Label7", "ОКОНХ:", 190);
    Eokonx = Edit(this, "Eokonx", 160, 190, 80, 5);
    Caption(this, "Label8", "ОГРН:", 220);
    Eogrn = Edit(this, "Eogrn", 160, 220, 140, 15);
    Logrnerr = ErrorLabel(this, "Logrnerr", 310, 220);
    Caption(this, "Label9", "Тип:", 250);
    CBtip = List(this, "CBtip", 160, 250, 80);
    Fill(CBtip, waterUserKinds());
    Caption(this, "Label10", "Юридический адрес:", 280);
    Euadr = Edit(this, "Euadr", 160, 280, 530, 0);
    Caption(this, "Label11", "Фактический адрес:", 310);
    Efadr = Edit(this, "Efadr", 160, 310, 530, 0);
    Caption(this, "Label12", "БВУ:", 340);
    // the office lines are padded for a fixed-pitch font: 84 characters fit the box
    QFont fixed = toolkit::FixedPitchFont();
    fixed.setPixelSize(10);
    CBbvu = MakeWidget<QComboBox>(this, "CBbvu", 160, 340, 530, 23);
    CBbvu->setFont(fixed);
    toolkit::LimitDropDown(CBbvu, 16);
    CBbvu->setEnabled(false);
    Caption(this, "Label13", "ОВР:", 370);
    CBovr = MakeWidget<QComboBox>(this, "CBovr", 160, 370, 530, 23);
    CBovr->setFont(fixed);
    toolkit::LimitDropDown(CBovr, 16);
    CBovr->setEnabled(false);
    Caption(this, "Label14", "Сотрудник:", 400);
    Esotr = Edit(this, "Esotr", 160, 400, 250, 0);
    Caption(this, "Label15", "Дата:", 430);
    PBdat = Edit(this, "PBdat", 160, 430, 100, 0);
    PBdat->setInputMask("99.99.9999;_");
    Bzap = MakeWidget<QPushButton>(this, "Bzap", 480, 476, 100, 30);
    Bzap->setText(QString::fromUtf8("Записать"));
    Bzap->setEnabled(false);
    Botm = MakeWidget<QPushButton>(this, "Botm", 588, 476, 100, 30);
    Botm->setText(QString::fromUtf8("Отмена"));

    for (QLineEdit* checked : {Einn, Eokpo, Eogrn}) {
        checked->installEventFilter(this);
    }
    QWidget* order[] = {Einn,  Ename, Eokpo, CBokpf, CBokfs, CBokved, Eokonx, Eogrn, CBtip,
                        Euadr, Efadr, CBbvu, CBovr,  Esotr,  PBdat,   Bzap,   Botm};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    connect(CBbvu, &QComboBox::activated, this, [this](int index) { CBbvuClick(index); });
    connect(Botm, &QPushButton::clicked, this, [this] { BotmClick(); });
}

void TfmNewVP::showView(const DetailsView& view) {
    setWindowTitle(toQString(view.caption));
    Fill(CBbvu, view.administrationItems);
    CBbvu->setCurrentIndex(view.administration);
    Fill(CBovr, view.divisionItems);
    CBovr->setCurrentIndex(view.division);
    Einn->setText(toQString(view.Einn));
    Ename->setText(toQString(view.Ename));
    Eokpo->setText(toQString(view.Eokpo));
    Eokonx->setText(toQString(view.Eokonx));
    Eogrn->setText(toQString(view.Eogrn));
    Euadr->setText(toQString(view.Euadr));
    Efadr->setText(toQString(view.Efadr));
    Esotr->setText(toQString(view.Esotr));
    PBdat->setText(toQString(view.PBdat));
    Choose(CBokpf, view.CBokpf);
    Choose(CBokfs, view.CBokfs);
    Choose(CBokved, view.CBokved);
    Choose(CBtip, view.CBtip);
    Linnerr->setText(toQString(view.Linnerr));
    Lokpoerr->setText(toQString(view.Lokpoerr));
    Logrnerr->setText(toQString(view.Logrnerr));
}

void TfmNewVP::EinnExit() {
    Linnerr->setText(
        toQString(innCheckText(fromQString(Einn->text()), fromQString(CBtip->currentText()))));
}

void TfmNewVP::EokpoExit() {
    Lokpoerr->setText(toQString(okpoCheckText(fromQString(Eokpo->text()))));
}

void TfmNewVP::EogrnExit() {
    Logrnerr->setText(toQString(ogrnCheckText(fromQString(Eogrn->text()))));
}

void TfmNewVP::CBbvuClick(int index) {
    CBovr->clear();
    if (index < 0) {
        return;
    }
    const std::string chosen = fromQString(CBbvu->itemText(index));
    Fill(CBovr, divisionEntries(entryAdministrationCode(chosen)));
    CBovr->setCurrentIndex(CBovr->count() > 0 ? 0 : -1);
}

void TfmNewVP::BotmClick() {
    reject();
}

bool TfmNewVP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == Einn) {
            EinnExit();
        } else if (watched == Eokpo) {
            EokpoExit();
        } else if (watched == Eogrn) {
            EogrnExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace partybook
