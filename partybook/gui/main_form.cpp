/*
 * Runs the main window. It builds the controls, connects their handlers, and passes layout,
 * closing and start-up to toolkit::setUpMainWindow through a MainWindowShell. MainWindowLogic
 * holds the filters and reads INN.DBF, and RowListModel holds the rows that LB shows. Every change
 * the code makes to the model or the selection is wrapped in filling_, and connectMainList reads
 * that flag so it does not run LBClick for those changes. A TableWatch reloads the list when
 * INN.DBF changes, and reloadList, dropGoneSelection and LBClick share selectionGone_ and
 * goneNoteShown_ to handle a selected row that disappeared.
 */
#include "partybook/gui/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "partybook/core/detail_labels.h"
#include "partybook/core/fixed_lists.h"
#include "partybook/core/list_export_rows.h"
#include "partybook/gui/details_form.h"
#include "partybook/gui/row_list_model.h"
#include "toolkit/gui/conf_form.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/main_list.h"
#include "toolkit/gui/main_window_shell.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/start_up_trigger.h"
#include "toolkit/gui/table_watch.h"

namespace partybook {
namespace {

using toolkit::makeButton;
using toolkit::makeCaption;
using toolkit::makeWidget;
using toolkit::toQString;

}  // namespace

TfmMain::TfmMain(std::vector<std::string> arguments, QWidget* parent)
    : QWidget(parent), logic_(std::move(arguments)) {
    // buildControls must run before connectHandlers and before the shell is set up, because both
    // use the widgets it creates.
    buildControls();
    connectHandlers();
    toolkit::MainWindowShell shell;
    shell.title = "Справочник физических и юридических лиц";
    shell.list = LB;
    shell.design = QSize(1040, 556);
    using Band = toolkit::WindowBand;
    constexpr int kRight = 665;  // "Выбрать" and "Выход" and the boxes above them
    shell.bands = {
        Band::row(0, 38, {{Label1, CBB, Bbdel}, {Label2, CBR, Brdel}, {CBRsort}}),
        Band::scrolling(38, 144),
        Band::growing(144, 474, LB),
        Band::row(474, 512, {{EP, Bp, Bpp}, {Linf}, {CBsort, CBfil}}, kRight),
        Band::row(512, 556, {{Bconf}, {Bnew, Bcorr, BitBtn1}, {BitBtn2, Bexit}}, kRight),
    };
    shell.listTable = [this] {
        // the heading names what the list shows: an administration or a region
        const QString title = CBB->currentIndex() >= 0 ? CBB->currentText() : CBR->currentText();
        return waterUserListTable(rowList(), toolkit::fromQString(title));
    };
    shell.versionText = [this] { return logic_.versionText(); };
    shell.closing = [this] {
        closed_ = true;
        logic_.closeWithoutChoice();  // the title bar's close or Alt+F4: the empty hand-off
        logic_.shutdown();
    };
    shell.startUp = [this] { FormActivate(); };
    // From here the start-up reaches FormActivate only through startUpTrigger_, which FormActivate
    // marks as done.
    startUpTrigger_ = toolkit::setUpMainWindow(*this, std::move(shell));
    // another program's change of INN.DBF loads the list again
    new toolkit::TableWatch(
        this, {LB, [this] { return logic_.tableChanged(); }, [this] { return reloadList(); },
               [this](std::size_t row) { return MainWindowLogic::rowKey(rowList().row(row)); }});
}

TfmMain::~TfmMain() = default;

const RowList& TfmMain::rowList() const {
    // The model owns the only copy of the rows; every method reads them through here.
    return model_->rows();
}

void TfmMain::buildControls() {
    Label1 = makeCaption(this, "Label1", 8, 9, 40, "БВУ:");
    CBB = makeWidget<QComboBox>(this, "CBB", 50, 6, 300, 23);
    // CBB is filled once here. CBR is refilled by fillRegionBox each time the region order
    // changes.
    for (const std::string& name : administrationNames()) {
        CBB->addItem(toQString(name));
    }
    toolkit::limitDropDown(CBB, 16);
    Bbdel = makeButton(this, "Bbdel", "X", 354, 6, 23, 23);
    Label2 = makeCaption(this, "Label2", 392, 9, 55, "Регион:");
    CBR = makeWidget<QComboBox>(this, "CBR", 450, 6, 360, 23);
    toolkit::limitDropDown(CBR, 16);
    Brdel = makeButton(this, "Brdel", "X", 814, 6, 23, 23);
    CBRsort = makeWidget<QCheckBox>(this, "CBRsort", 846, 8, 190, 19);
    CBRsort->setText(QString::fromUtf8("сортировка по коду"));
    // This initial check is overwritten by fillRegionBox with the order that the logic holds.
    CBRsort->setChecked(true);

    Lpname = makeCaption(this, "Lpname", 8, 38, 1024);
    QFont bold = Lpname->font();
    bold.setBold(true);
    Lpname->setFont(bold);
    Linn = makeCaption(this, "Linn", 8, 60, 250);
    Lokpo = makeCaption(this, "Lokpo", 260, 60, 200);
    Lokpf = makeCaption(this, "Lokpf", 460, 60, 120);
    Lokfs = makeCaption(this, "Lokfs", 580, 60, 120);
    Lokved = makeCaption(this, "Lokved", 700, 60, 170);
    Lokonx = makeCaption(this, "Lokonx", 870, 60, 165);
    Logrn = makeCaption(this, "Logrn", 8, 80, 250);
    Ltip = makeCaption(this, "Ltip", 260, 80, 120);
    Lerr = toolkit::makeWarningCaption(this, "Lerr", 460, 80, 570);
    Luadr = makeCaption(this, "Luadr", 8, 100, 1024);
    Lfadr = makeCaption(this, "Lfadr", 8, 120, 1024);

    // The model must exist before makeMainList, which attaches it to LB.
    model_ = new RowListModel(this);
    LB = toolkit::makeMainList(this, model_, QRect(0, 144, 1040, 330), 16);

    // The office list the settings dialog and the details form take their offices from.
    sp_bvu0 = makeWidget<QListWidget>(this, "sp_bvu0", 0, 144, 100, 100);
    for (const std::string& item : officeItems()) {
        sp_bvu0->addItem(toQString(item));
    }
    sp_bvu0->setVisible(false);

    EP = makeWidget<QLineEdit>(this, "EP", 4, 482, 200, 23);
    Bp = makeButton(this, "Bp", "Найти", 210, 481, 80, 25);
    Bpp = makeButton(this, "Bpp", "Продолжить", 295, 481, 95, 25);
    // loadList disables Bpp again, so a continued search never runs over a list that has been
    // replaced.
    Bpp->setEnabled(false);
    Linf = toolkit::makeWarningCaption(this, "Linf", 398, 485, 260);
    CBsort = makeWidget<QCheckBox>(this, "CBsort", 665, 484, 180, 19);
    CBsort->setText(QString::fromUtf8("сортировка по ИНН"));
    CBsort->setChecked(true);
    CBfil = makeWidget<QCheckBox>(this, "CBfil", 850, 484, 90, 19);
    CBfil->setText(QString::fromUtf8("фильтр"));

    Bconf = toolkit::makeSettingsButton(this, 4, 516);
    Bnew = makeButton(this, "Bnew", "Новый ", 400, 518, 95, 30);
    Bnew->setEnabled(false);
    Bcorr = makeButton(this, "Bcorr", "Изменить", 500, 518, 95, 30);
    BitBtn1 = makeButton(this, "BitBtn1", "Удалить", 600, 518, 95, 30);
    BitBtn1->setEnabled(false);
    BitBtn2 = makeButton(this, "BitBtn2", "Выбрать", 820, 518, 100, 30);
    BitBtn2->setDefault(true);  // drawn as the default; Enter on it chooses as Enter in the list
    Bexit = makeButton(this, "Bexit", "Выход", 928, 518, 100, 30);

    // top to bottom, left to right, as the controls stand on the screen
    toolkit::chainTabOrder({CBB, Bbdel, CBR, Brdel, CBRsort, LB, EP, Bp, Bpp, CBsort, CBfil, Bconf,
                            Bnew, Bcorr, BitBtn1, BitBtn2, Bexit});
}

void TfmMain::connectHandlers() {
    connect(CBB, &QComboBox::activated, this, [this](int index) { CBBClick(index); });
    connect(CBR, &QComboBox::activated, this, [this](int index) { CBRClick(index); });
    connect(Bbdel, &QPushButton::clicked, this, [this] { BbdelClick(); });
    connect(Brdel, &QPushButton::clicked, this, [this] { BrdelClick(); });
    connect(CBRsort, &QCheckBox::clicked, this, [this] { CBRsortClick(); });
    toolkit::connectMainList(
        LB, [this] { return filling_; }, [this] { LBClick(); }, [this] { BitBtn2Click(); });
    toolkit::connectSearchBox(
        EP, Bp, Bpp, [this] { BpClick(); }, [this] { BppClick(); });
    connect(CBsort, &QCheckBox::clicked, this, [this] { CBsortClick(); });
    connect(CBfil, &QCheckBox::clicked, this, [this] { CBfilClick(); });
    connect(Bconf, &QToolButton::clicked, this, [this] { BconfClick(); });
    connect(Bcorr, &QPushButton::clicked, this, [this] { BcorrClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(Bexit, &QPushButton::clicked, this, [this] { BexitClick(); });
}

void TfmMain::FormActivate() {
    startUpTrigger_->markDone();  // a start-up run before the window came up counts as it
    // The old rows are removed before logic_.startUp reads the settings and the table, so a failed
    // or empty start-up does not leave stale rows on screen.
    filling_ = true;
    model_->setRows({});
    filling_ = false;
    const bool listWanted = logic_.startUp();
    startedUp_ = true;
    // startedUp_ is set before the boxes and the list are shown, so it is already true while they
    // fill.
    showBoxes();
    if (listWanted) {
        loadList();
    }
}

void TfmMain::showBoxes() {
    const FilterBoxes& boxes = logic_.boxes();
    // fillRegionBox leaves CBR without a current item, so the region index is set only after the
    // box has been filled.
    fillRegionBox();
    // The blockers stop the index changes made here from sending signals for the duration of this
    // method.
    const QSignalBlocker blockAdministrations(CBB);
    CBB->setCurrentIndex(boxes.administration);
    const QSignalBlocker blockRegions(CBR);
    CBR->setCurrentIndex(boxes.region);
}

void TfmMain::fillRegionBox() {
    // The order comes from the logic, not from the check box, which is set to match it without
    // sending signals.
    const bool byCode = logic_.boxes().regionsByCode;
    const QSignalBlocker blockSort(CBRsort);
    CBRsort->setChecked(byCode);
    const QSignalBlocker blockRegions(CBR);
    CBR->clear();
    for (const std::string& item : regionBoxItems(byCode)) {
        CBR->addItem(toQString(item));
    }
    CBR->setCurrentIndex(-1);
}

void TfmMain::loadList() {
    // The notes and the continued search belong to the previous list, so they are cleared before
    // the new rows are read.
    Linf->clear();
    Lerr->clear();
    Bpp->setEnabled(false);
    filling_ = true;
    // The name filter applies the text in EP only while CBfil is checked; both are passed to the
    // logic.
    model_->setRows(logic_.loadList(CBfil->isChecked(), toolkit::fromQString(EP->text())));
    filling_ = false;
    if (model_->rows().empty()) {
        showLabels(DetailLabels{});  // no row left to show
        return;
    }
    // The first row is selected and its details shown at once, because selectRow does not run
    // LBClick itself.
    selectRow(0);
    LBClick();
    LB->setFocus();
}

int TfmMain::selectedRow() const {
    return toolkit::selectedRow(LB);
}

void TfmMain::selectRow(int row) {
    // filling_ keeps the selection change from running LBClick. Callers that need the details
    // shown call LBClick themselves.
    filling_ = true;
    LB->setCurrentIndex(model_->index(row));
    LB->scrollTo(model_->index(row));
    filling_ = false;
}

bool TfmMain::reloadList() {
    // The key of the selected row is taken before the reload, because the new rows replace the old
    // ones.
    const int selected = selectedRow();
    const std::string selectedKey =
        selected < 0 ? std::string()
                     : MainWindowLogic::rowKey(rowList().row(static_cast<std::size_t>(selected)));
    std::optional<RowList> rows =
        logic_.reloadList(CBsort->isChecked() ? std::nullopt : std::optional(RowOrder::ByName));
    // read again unchanged (on a share every few seconds): the list stays as it is, with its
    // current row, scroll position and keyboard state
    if (!rows || rows->sameRows(model_->rows())) {
        // The method returns false only when the logic gave no list; an unchanged list returns
        // true and the view stays untouched.
        return rows.has_value();
    }
    filling_ = true;
    model_->setRows(std::move(*rows));
    filling_ = false;
    bool listed = false;
    // An empty key means nothing was selected, and then nothing is looked for.
    for (std::size_t i = 0; !selectedKey.empty() && !listed && i < rowList().size(); ++i) {
        listed = MainWindowLogic::rowKey(rowList().row(i)) == selectedKey;
    }
    // Only a selected row that is missing from the new list clears the selection and shows the
    // note.
    if (!selectedKey.empty() && !listed) {
        dropGoneSelection();
    }
    return true;
}

void TfmMain::dropGoneSelection() {
    filling_ = true;
    LB->selectionModel()->clear();
    filling_ = false;
    showLabels(DetailLabels{});
    Linf->setText(QString::fromUtf8("Запись удалена другим пользователем"));
    goneNoteShown_ = true;
    // The watch moves the current row to a neighbour once this reload returns (when rows are
    // left); LBClick undoes that move, and a reload that leaves no row lets the flag go.
    selectionGone_ = rowList().size() > 0;
    // The zero-delay timer resets the flag on the next pass of the event loop. Without it, an
    // unrelated LBClick later on would be swallowed.
    QTimer::singleShot(0, this, [this] { selectionGone_ = false; });
}

void TfmMain::LBClick() {
    // The first LBClick after a dropped selection undoes the watch's move to a neighbouring row
    // instead of showing that row's details.
    if (selectionGone_) {
        selectionGone_ = false;
        filling_ = true;
        LB->selectionModel()->clear();
        filling_ = false;
        return;
    }
    if (goneNoteShown_) {  // another row chosen: the note is done
        goneNoteShown_ = false;
        Linf->clear();
    }
    const int row = selectedRow();
    // A row outside the list is ignored, which also covers a selection left over from a list that
    // has since been replaced.
    if (row < 0 || static_cast<std::size_t>(row) >= rowList().size()) {
        return;
    }
    showLabels(detailLabelsOf(rowList().row(static_cast<std::size_t>(row))));
}

void TfmMain::showLabels(const DetailLabels& labels) {
    Linn->setText(toQString(labels.inn));
    Lokpo->setText(toQString(labels.okpo));
    Lokpf->setText(toQString(labels.okpf));
    Lokfs->setText(toQString(labels.okfs));
    Lokved->setText(toQString(labels.okved));
    Lokonx->setText(toQString(labels.okonx));
    Logrn->setText(toQString(labels.ogrn));
    Luadr->setText(toQString(labels.legalAddress));
    Lfadr->setText(toQString(labels.actualAddress));
    Ltip->setText(toQString(labels.kind));
    Lpname->setText(toQString(labels.name));
    Lerr->setText(toQString(labels.errors));
}

void TfmMain::showSearch(const toolkit::SearchOutcome& outcome) {
    toolkit::showSearchOutcome(outcome, Linf, Bpp, [this](std::size_t row) {
        selectRow(static_cast<int>(row));
        LBClick();
    });
    // The callback selects the found row and shows its details, without the filling_ guard
    // stopping LBClick.
    EP->setFocus();  // a second Enter searches on instead of choosing the found row
}

void TfmMain::BpClick() {
    Linf->clear();
    // An empty search text searches nothing, but the old note is still cleared.
    if (!EP->text().isEmpty()) {
        showSearch(
            search_.find(rowList().size(), searchedText(), toolkit::fromQString(EP->text())));
    }
}

void TfmMain::BppClick() {
    // findNext runs on the same search_ object that Bp started, with the row count and text of the
    // current list.
    showSearch(
        search_.findNext(rowList().size(), searchedText(), toolkit::fromQString(EP->text())));
}

toolkit::ListSearch::EntryText TfmMain::searchedText() const {
    // The lambda reads rowList at the time of the call, so a reload between two searches is taken
    // into account.
    return [this](std::size_t row) { return rowList().searchedText(row); };
}

void TfmMain::CBfilClick() {
    // The list is read again only when nameFilterClicked reports that the filter's effect changed.
    if (toolkit::nameFilterClicked(CBfil, EP)) {
        loadList();
    }
    CBfil->setFocus();  // Enter after the tick chooses nothing (the list would choose its row)
}

void TfmMain::CBBClick(int index) {
    logic_.chooseAdministration(index);
    // showBoxes shows both boxes as the logic now holds them, including any change it made to the
    // other filter.
    showBoxes();
    loadList();
    LB->setFocus();
}

void TfmMain::CBRClick(int index) {
    logic_.chooseRegion(index);
    showBoxes();
    loadList();
    LB->setFocus();
}

void TfmMain::BbdelClick() {
    // Clearing a filter reloads the list but leaves the keyboard focus where it was.
    logic_.clearAdministration();
    showBoxes();
    loadList();
}

void TfmMain::BrdelClick() {
    logic_.clearRegion();
    showBoxes();
    loadList();
}

void TfmMain::CBsortClick() {
    const int row = selectedRow();
    // The selected row's own text identifies it after sorting. When rows are equal, the first
    // match is selected.
    const std::string shown =
        row < 0 ? std::string() : rowList().row(static_cast<std::size_t>(row));
    filling_ = true;
    // The model's sort resets the view, which loses its selection, so the row is selected again
    // below. Its details do not change, so LBClick is not needed.
    model_->sort(CBsort->isChecked() ? RowOrder::ByInn : RowOrder::ByName);
    filling_ = false;
    // the row whose details are shown stays selected at its new place
    for (std::size_t i = 0; row >= 0 && i < rowList().size(); ++i) {
        if (rowList().row(i) == shown) {
            selectRow(static_cast<int>(i));
            break;
        }
    }
}

void TfmMain::CBRsortClick() {
    logic_.setRegionOrder(CBRsort->isChecked());
    // The region box is refilled in the new order, and fillRegionBox leaves it with no current
    // item.
    fillRegionBox();
}

void TfmMain::closeWith(WindowAfter after) {
    // Any outcome other than WindowAfter::Close keeps the window open.
    if (after == WindowAfter::Close) {
        close();
    }
}

void TfmMain::BitBtn2Click() {
    // a changed INN.DBF is loaded again first; a row no longer there is not handed off
    if (findChild<toolkit::TableWatch*>()->check() ==
        toolkit::TableWatch::Outcome::SelectionMoved) {
        return;
    }
    const int row = selectedRow();
    // With nothing selected, the logic is still asked to choose, with a null row.
    if (row < 0) {
        closeWith(logic_.choose(nullptr));
        return;
    }
    const std::string selected = rowList().row(static_cast<std::size_t>(row));
    closeWith(logic_.choose(&selected));
}

void TfmMain::BexitClick() {
    closeWith(logic_.leave());
}

void TfmMain::BcorrClick() {
    const int row = selectedRow();
    // Nothing happens when no row is selected or when the logic finds no record for the row.
    if (row < 0) {
        return;
    }
    const std::optional<WaterUser> record =
        logic_.recordForDetails(rowList().row(static_cast<std::size_t>(row)));
    if (!record) {
        return;
    }
    // The dialog is modal and lives on the stack. The main window's administration index is passed
    // so the dialog can use it when the record has no office.
    TfmNewVP form(*record, logic_.detailsSettings(), logic_.boxes().administration, this);
    form.exec();
}

void TfmMain::BconfClick() {
    // FormActivate is handed over as the program to run, so saving in the settings dialog runs the
    // start-up again.
    toolkit::TfmConf dialog(logic_.confProgram([this] { FormActivate(); }), logic_.confSettings(),
                            this);
    dialog.exec();
}

}  // namespace partybook
