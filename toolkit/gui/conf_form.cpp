/*
 * Builds the settings dialog at fixed positions and passes each user action to a ConfDialogLogic,
 * which holds all the state; the widgets only show the view it returns. The logic is activated
 * once, when the dialog first shows, and that fills the folder, the two boxes and the employee
 * field. Choosing a folder or an administration refills the boxes that depend on it from the new
 * view. Saving reads the widgets' current values and closes the dialog only when the logic accepts
 * them. A focus filter repeats the administration choice when the focus leaves that box.
 */
#include "toolkit/gui/conf_form.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "toolkit/core/choose_file.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/qt_text.h"

namespace toolkit {
namespace {

// An office line: the name padded to 80 characters and the 4-character code.
constexpr int kOfficeLineLength = 84;

// Every caption is 140 pixels wide; the controls start at x 150, just to their right.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    return makeCaption(parent, name, left, top, 140, text);
}

void makeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// Replaces all items. `selected` goes to setCurrentIndex unchanged, so -1 leaves no item chosen.
void fillBox(QComboBox* box, const std::vector<std::string>& lines, int selected) {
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
    // The office boxes show the padded office lines whole, code included, in the
    // fixed-pitch font the padding is made for; the dialog is as wide as they need.
    QFont fixed = fixedPitchFont();
    fixed.setPixelSize(11);
    // For example, a zero 7 pixels wide gives 84 × 7 = 588 pixels, and the box is 622.
    const int boxWidth =
        QFontMetrics(fixed).horizontalAdvance(QString(kOfficeLineLength, QLatin1Char('0'))) + 34;
    // The right edge shared by the boxes; every control placed below is measured from it.
    const int right = 150 + boxWidth;
    setFixedSize(right + 18, 250);

    Label1 = makeLabel(this, "Label1", "Путь к справочникам:", 10, 12);
    // The field is 32 pixels shorter than the boxes, and Bosn sits at right-26, which leaves a
    // 6-pixel gap between them.
    Edirsp = makeWidget<QLineEdit>(this, "Edirsp", 150, 8, boxWidth - 32, 23);
    // The folder changes only through Bosn's chooser, or when the code sets it.
    Edirsp->setReadOnly(true);
    // Only its focus-out is used, to clear a test result that belonged to the old folder.
    Edirsp->installEventFilter(this);
    Bosn = makeWidget<QToolButton>(this, "Bosn", right - 26, 8, 26, 23);
    Bosn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Label2 = makeLabel(this, "Label2", "БВУ:", 10, 44);
    CBbvu = makeWidget<QComboBox>(this, "CBbvu", 150, 40, boxWidth, 23);
    CBbvu->setFont(fixed);
    limitDropDown(CBbvu, 16);
    // The division box gets no filter because its `activated` signal already passes the index to
    // the logic.
    CBbvu->installEventFilter(this);
    Label3 = makeLabel(this, "Label3", "ОВР:", 10, 76);
    CBovr = makeWidget<QComboBox>(this, "CBovr", 150, 72, boxWidth, 23);
    CBovr->setFont(fixed);
    limitDropDown(CBovr, 16);
    Label4 = makeLabel(this, "Label4", "Сотрудник:", 10, 108);
    Esotr = makeWidget<QLineEdit>(this, "Esotr", 150, 104, boxWidth, 23);
    Breind = makeWidget<QPushButton>(this, "Breind", 10, 140, 150, 27);
    Breind->setText(QString::fromUtf8("Переиндексация"));
    Lreind = makeWidget<QLabel>(this, "Lreind", 180, 140, 100, 27);
    Lreind->setText(QString::fromUtf8("Переиндексация завершена"));
    Lreind->setStyleSheet("color: blue; font-weight: bold;");
    Lreind->setWordWrap(true);
    // Hidden until a rebuild reports success.
    Lreind->setVisible(false);
    Btest = makeWidget<QPushButton>(this, "Btest", 10, 175, 150, 27);
    Btest->setText(QString::fromUtf8("Проверить соединение"));
    // the caption keeps a margin from the button's edges
    const int testWidth = std::max(Btest->width(), Btest->sizeHint().width() + 16);
    Btest->setFixedWidth(testWidth);
    // Both buttons get the same width, so Lreind and Ltest line up at 20 + testWidth.
    Breind->setFixedWidth(testWidth);
    // Lreind is moved to follow the widened button; its first place at x 180 could overlap it.
    Lreind->setGeometry(20 + testWidth, 140, right - 20 - testWidth, 27);
    Ltest = makeWidget<QLabel>(this, "Ltest", 20 + testWidth, 175, right - 20 - testWidth, 27);
    makeBold(Ltest);
    // Bexit ends at `right`, and Bzap ends 12 pixels to its left.
    Bzap = makeWidget<QPushButton>(this, "Bzap", right - 212, 212, 100, 30);
    Bzap->setText(QString::fromUtf8("Записать"));
    makeBold(Bzap);
    Bexit = makeWidget<QPushButton>(this, "Bexit", right - 100, 212, 100, 30);
    Bexit->setText(QString::fromUtf8("Выход"));
    makeBold(Bexit);
    // Enter saves, wherever the focus is; it never starts a rebuild
    for (QPushButton* button : {Breind, Btest, Bzap, Bexit}) {
        // Without this, a button that has focus would become the default and take Enter itself.
        button->setAutoDefault(false);
    }
    Bzap->setDefault(true);

    connect(Bosn, &QToolButton::clicked, this, [this] { BosnClick(); });
    // `activated` fires only on a user's choice, not when fillBox changes the index, so refilling
    // never loops back here.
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
    // showEvent comes every time the dialog is shown; the flag keeps the logic to a single
    // activation.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TfmConf::FormActivate() {
    const ConfView& view = logic_.activate();
    Edirsp->setText(toQString(view.folder));
    fillBox(CBbvu, view.administrations, view.administration);
    showDivisions();
    Esotr->setText(toQString(view.employee));
}

void TfmConf::showDivisions() {
    fillBox(CBovr, logic_.view().divisions, logic_.view().division);
}

void TfmConf::BosnClick() {
    const ConfView& view =
        logic_.chooseFolder(ChooseFile(fromQString(Edirsp->text()), 2, this, "Default"));
    Edirsp->setText(toQString(view.folder));
    fillBox(CBbvu, view.administrations, view.administration);
    showDivisions();
    Ltest->clear();
}

void TfmConf::CBbvuClick() {
    // The divisions depend on the administration, so their box is refilled from the updated view.
    logic_.chooseAdministration(CBbvu->currentIndex());
    showDivisions();
}

void TfmConf::BtestClick() {
    Ltest->setText(toQString(connectionTestRunningText()));
    // repaint draws the waiting text at once, because testConnection runs inside this same call
    // and no event is processed until it returns.
    Ltest->repaint();
    // It tests the folder in the field, which may not be saved yet.
    Ltest->setText(toQString(logic_.testConnection(fromQString(Edirsp->text()))));
}

void TfmConf::BzapClick() {
    // When save returns false the dialog stays open with what was entered.
    if (logic_.save(fromQString(Edirsp->text()), CBbvu->currentIndex(), CBovr->currentIndex(),
                    fromQString(Esotr->text()))) {
        accept();
    }
}

void TfmConf::BreindClick() {
    // Also hides the label again when a later rebuild fails.
    Lreind->setVisible(logic_.rebuildIndex());
}

void TfmConf::BexitClick() {
    reject();
}

bool TfmConf::eventFilter(QObject* watched, QEvent* event) {
    // Popup focus loss means the box's own list opened, not that the user left the box.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == Edirsp) {
            Ltest->clear();
        } else if (watched == CBbvu) {
            // This re-applies the administration even when it is unchanged, which also refills the
            // divisions.
            CBbvuClick();
        }
    }
    // The event is never consumed here, so the widgets still get their focus handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace toolkit
