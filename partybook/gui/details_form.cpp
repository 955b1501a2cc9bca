/*
 * Shows one water-user record read-only in a dialog. The constructor builds the controls and lays
 * them out as a scrolling band of fields above a fixed row holding the two buttons. It then fills
 * every box from the DetailsView that detailsViewOf computes from the record, the directory
 * settings, the main window's administration and today's date. The dialog filters events on the
 * INN, OKPO and OGRN boxes, so leaving one of them runs its check again and rewrites its red
 * label. Choosing an administration in CBbvu refills CBovr with that administration's divisions,
 * and "Отмена" rejects the dialog.
 */
#include "partybook/gui/details_form.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/office_entries.h"
#include "partybook/core/okved_list.h"
#include "toolkit/core/date_text.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/screen_fit.h"
#include "toolkit/gui/window_bands.h"

namespace partybook {
namespace {

using toolkit::fromQString;
using toolkit::makeWidget;
using toolkit::toQString;

// A caption on the left of a row of the form.
void addCaption(QWidget* parent, const char* name, const char* text, int top) {
    // The caption sits 3 pixels below the row's top so its text lines up with the 23-pixel box
    // beside it. At 145 pixels wide it ends before the boxes, which start at x 160.
    toolkit::makeCaption(parent, name, 10, top + 3, 145, text);
}

// The box is read-only. A maxLength of 0 or less keeps Qt's default limit, so Ename passes 0 and
// Einn passes 12.
QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width, int maxLength) {
    auto* edit = makeWidget<QLineEdit>(parent, name, left, top, width, 23);
    edit->setReadOnly(true);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

QLabel* errorLabel(QWidget* parent, const char* name, int left, int top) {
    // The label starts empty and gets text only when showView or an exit check supplies a failure
    // message.
    auto* label = makeWidget<QLabel>(parent, name, left, top + 3, 200, 17);
    label->setStyleSheet("color: red; font-weight: bold;");
    return label;
}

// A list that shows the field's text and selects its item; disabled, like every list of
// the form.
QComboBox* makeDropDown(QWidget* parent, const char* name, int left, int top, int width) {
    auto* box = makeWidget<QComboBox>(parent, name, left, top, width, 23);
    // The box is editable so that chooseItem can show a field text that matches no item. NoInsert
    // stops such text from being added as a new item.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEnabled(false);
    return box;
}

void fillBox(QComboBox* box, const std::vector<std::string>& items) {
    // Clearing first means a refill, as for CBbvu and CBovr in showView, replaces the items
    // instead of appending to them.
    box->clear();
    for (const std::string& item : items) {
        box->addItem(toQString(item));
    }
}

void chooseItem(QComboBox* box, const ListChoice& choice) {
    // The index is set before the text because of how Qt handles an editable box: a change of
    // index would overwrite an edit text written earlier. For example, OKPF "00" has no item, so
    // the index is -1 and the box shows "00" with nothing selected.
    box->setCurrentIndex(choice.index);
    if (choice.index < 0) {
        box->setEditText(toQString(choice.text));
    }
}

}  // namespace

TfmNewVP::TfmNewVP(const WaterUser& user, const toolkit::DirectorySettings& settings,
                   int mainAdministration, QWidget* parent)
    : QDialog(parent) {
    setObjectName("fmNewVP");
    // The controls must exist before the layout call below, because it refers to Bzap and Botm.
    buildControls();
    // the fields scroll where the screen is smaller than the form; "Отмена" stays in sight
    using Band = toolkit::WindowBand;
    // The design size matches the fixed coordinates in buildControls. The fields take rows 0 to
    // 466 and the button row takes 466 to 520.
    const QSize design(700, 520);
    toolkit::layOutInBands(*this, design,
                           {Band::scrolling(0, 466, 120), Band::row(466, 520, {{Bzap, Botm}}, 0)});
    // on a screen lower than the form the fields scroll down: room for the scroll bar beside
    // them, so that they need not scroll sideways too
    const int room = toolkit::availableArea(this).height() - toolkit::frameRoom(this).height();
    const int bar = room < design.height() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    setMaximumSize(design + QSize(bar, 0));
    resize(design + QSize(bar, 0));
    toolkit::fitSizeToScreen(this);
    // The view is shown last, after the controls are sized. The date comes from today as text and
    // goes into PBdat.
    showView(
        detailsViewOf(user, settings, mainAdministration, toolkit::DateToText(toolkit::today())));
}

// Rows are 30 pixels apart, starting at y 10. Each box starts at x 160 and each error label at x
// 310.
void TfmNewVP::buildControls() {
    addCaption(this, "Label1", "ИНН:", 10);
    // INN is limited to 12 characters. The other identifier boxes below are limited to 10 for
    // OKPO, 5 for OKONX and 15 for OGRN.
    Einn = Edit(this, "Einn", 160, 10, 140, 12);
    Linnerr = errorLabel(this, "Linnerr", 310, 10);
    addCaption(this, "Label2", "Наименование:", 40);
    Ename = Edit(this, "Ename", 160, 40, 530, 0);
    addCaption(this, "Label3", "ОКПО:", 70);
    Eokpo = Edit(this, "Eokpo", 160, 70, 140, 10);
    Lokpoerr = errorLabel(this, "Lokpoerr", 310, 70);
    addCaption(this, "Label4", "ОКПФ:", 100);
    CBokpf = makeDropDown(this, "CBokpf", 160, 100, 530);
    fillBox(CBokpf, legalFormItems());
    addCaption(this, "Label5", "ОКФС:", 130);
    CBokfs = makeDropDown(this, "CBokfs", 160, 130, 530);
    fillBox(CBokfs, ownershipFormItems());
    addCaption(this, "Label6", "ОКВЭД:", 160);
    CBokved = makeDropDown(this, "CBokved", 160, 160, 530);
    fillBox(CBokved, okvedItems());
    addCaption(this, "Label7", "ОКОНХ:", 190);
    Eokonx = Edit(this, "Eokonx", 160, 190, 80, 5);
    addCaption(this, "Label8", "ОГРН:", 220);
    Eogrn = Edit(this, "Eogrn", 160, 220, 140, 15);
    Logrnerr = errorLabel(this, "Logrnerr", 310, 220);
    addCaption(this, "Label9", "Тип:", 250);
    CBtip = makeDropDown(this, "CBtip", 160, 250, 80);
    fillBox(CBtip, waterUserKinds());
    addCaption(this, "Label10", "Юридический адрес:", 280);
    Euadr = Edit(this, "Euadr", 160, 280, 530, 0);
    addCaption(this, "Label11", "Фактический адрес:", 310);
    Efadr = Edit(this, "Efadr", 160, 310, 530, 0);
    addCaption(this, "Label12", "БВУ:", 340);
    // the office lines are padded for a fixed-pitch font: 84 characters fit the box
    QFont fixed = toolkit::fixedPitchFont();
    fixed.setPixelSize(10);
    CBbvu = makeWidget<QComboBox>(this, "CBbvu", 160, 340, 530, 23);
    CBbvu->setFont(fixed);
    toolkit::limitDropDown(CBbvu, 16);
    CBbvu->setEnabled(false);
    addCaption(this, "Label13", "ОВР:", 370);
    CBovr = makeWidget<QComboBox>(this, "CBovr", 160, 370, 530, 23);
    CBovr->setFont(fixed);
    toolkit::limitDropDown(CBovr, 16);
    CBovr->setEnabled(false);
    addCaption(this, "Label14", "Сотрудник:", 400);
    Esotr = Edit(this, "Esotr", 160, 400, 250, 0);
    addCaption(this, "Label15", "Дата:", 430);
    PBdat = Edit(this, "PBdat", 160, 430, 100, 0);
    // The mask takes two, two and four digits separated by dots, and shows blanks as underscores.
    PBdat->setInputMask("99.99.9999;_");
    Bzap = makeWidget<QPushButton>(this, "Bzap", 480, 476, 100, 30);
    Bzap->setText(QString::fromUtf8("Записать"));
    Bzap->setEnabled(false);
    Botm = makeWidget<QPushButton>(this, "Botm", 588, 476, 100, 30);
    Botm->setText(QString::fromUtf8("Отмена"));

    // Only these three boxes send their events to eventFilter, which runs their checks when they
    // lose focus.
    for (QLineEdit* checked : {Einn, Eokpo, Eogrn}) {
        checked->installEventFilter(this);
    }
    // Setting the order pair by pair over these 17 widgets chains them in 16 calls, following the
    // screen from top to bottom.
    QWidget* order[] = {Einn,  Ename, Eokpo, CBokpf, CBokfs, CBokved, Eokonx, Eogrn, CBtip,
                        Euadr, Efadr, CBbvu, CBovr,  Esotr,  PBdat,   Bzap,   Botm};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex. So the division
    // that showView selects is not replaced by CBbvuClick.
    connect(CBbvu, &QComboBox::activated, this, [this](int index) { CBbvuClick(index); });
    connect(Botm, &QPushButton::clicked, this, [this] { BotmClick(); });
}

void TfmNewVP::showView(const DetailsView& view) {
    setWindowTitle(toQString(view.caption));
    // Each office box is filled before its index is set, because the index refers to the new
    // items. An index of -1 leaves the box without a current item.
    fillBox(CBbvu, view.administrationItems);
    CBbvu->setCurrentIndex(view.administration);
    fillBox(CBovr, view.divisionItems);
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
    // The four code lists were already filled in buildControls, so only the selection or the edit
    // text is set here.
    chooseItem(CBokpf, view.CBokpf);
    chooseItem(CBokfs, view.CBokfs);
    chooseItem(CBokved, view.CBokved);
    chooseItem(CBtip, view.CBtip);
    Linnerr->setText(toQString(view.Linnerr));
    Lokpoerr->setText(toQString(view.Lokpoerr));
    Logrnerr->setText(toQString(view.Logrnerr));
}

void TfmNewVP::EinnExit() {
    // The check also receives the kind shown in CBtip. In the tests the same 10-digit INN passes
    // for "ЮЛ" and fails for "ФЛ".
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
    // The old divisions are cleared before the index test, so a negative index leaves CBovr empty.
    CBovr->clear();
    if (index < 0) {
        return;
    }
    const std::string chosen = fromQString(CBbvu->itemText(index));
    // The administration code is read from the chosen line's text, and that code selects which
    // divisions are listed.
    fillBox(CBovr, divisionEntries(entryAdministrationCode(chosen)));
    // The first division is selected when there is one; otherwise the box has no current item.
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
    // The base class's result is always returned, so a focus-out is never consumed and the box
    // still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

}  // namespace partybook
