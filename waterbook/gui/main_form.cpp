/*
 * The main window: it builds the controls, gives the window shell its layout bands and callbacks,
 * and passes every button to `logic_`, which holds the tables and the state. FormActivate runs the
 * start-up and may fill the list through BrunClick. BrunClick and reloadList both go through
 * setRows, which keeps the full entries in `rows_` beside the model's visible lines, read by the
 * same row index. `filling_` is raised around each change the code makes to the list and is handed
 * to connectMainList. `selectionGone_` and `goneNoteShown_` carry a deleted row's note across the
 * table watch's own move of the current row.
 */
#include "waterbook/gui/main_form.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "toolkit/core/text_helpers.h"
#include "toolkit/gui/conf_form.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/main_list.h"
#include "toolkit/gui/main_window_shell.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/start_up_trigger.h"
#include "toolkit/gui/table_watch.h"
#include "waterbook/core/list_export_rows.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/gui/fixed_row_delegate.h"
#include "waterbook/gui/import_progress_dialog.h"
#include "waterbook/gui/site_picker_form.h"

using toolkit::makeButton;
using toolkit::makeCaption;
using toolkit::makeWidget;
using toolkit::toQString;

namespace waterbook {

TfmMain::TfmMain(std::vector<std::string> arguments, QWidget* parent)
    : QWidget(parent), logic_(std::move(arguments)) {
    // Every control takes this 11-pixel font unless it sets its own, as Label1 does below.
    QFont small = font();  // the size of the offices' dialog font
    small.setPixelSize(11);
    setFont(small);
    buildControls();
    toolkit::MainWindowShell shell;
    shell.title = "Справочник водных объектов";
    shell.list = LB;
    // The bands' vertical ranges are given in this 526-pixel design height: 0-48, 48-148, 148-417
    // for the list, 417-453 and 453-526.
    shell.design = QSize(821, 526);
    using Band = toolkit::WindowBand;
    constexpr int kRight = 596;  // "Выбрать" and "Выход" and the boxes above them
    shell.bands = {
        Band::row(0, 48, {{Label1, EVHU, BVHU, BxVHU}, {Ltip1}}),
        Band::scrolling(48, 148),
        Band::growing(148, 417, LB),
        Band::row(417, 453, {{EP, Bp, Bpp}, {Linf}, {CBsort, CBfil}}, kRight),
        Band::row(453, 526, {{Bconf}, {Brun}, {BitBtn2, Bexit}}, kRight),
    };
    // Reads `rows_` when called, so it gives the list as last filled.
    shell.listTable = [this] { return waterBodyListTable(rows_, logic_.state().siteText); };
    shell.versionText = [this] { return logic_.versionText(); };
    // Order matters here: the empty hand-off is written before the shutdown runs.
    shell.closing = [this] {
        logic_.closeWithoutChoice();  // the title bar's close or Alt+F4: the empty hand-off
        logic_.shutdown();
    };
    shell.startUp = [this] { FormActivate(); };
    startUpTrigger_ = toolkit::setUpMainWindow(*this, std::move(shell));
    // The last callback indexes `rows_` directly, so the watch must pass a row that is valid in
    // `rows_`.
    watch_ = new toolkit::TableWatch(
        this, {LB, [this] { return logic_.tableChanged(); }, [this] { return reloadList(); },
               [this](std::size_t row) { return codeOfEntry(rows_[row]); }});
}

TfmMain::~TfmMain() = default;

void TfmMain::buildControls() {
    Label1 = makeCaption(this, "Label1", 7, 4, 152, "Водохозяйственный участок:");
    // The caption must end before EVHU: the font shrinks until the whole text fits.
    QFont narrow = Label1->font();
    // Tries 10, 9 and 8 pixels and stops at the first size that fits. If none fits, 8 stays set,
    // because the loop ends with the last size it tried.
    for (int pixels = 10; pixels > 7; --pixels) {
        narrow.setPixelSize(pixels);
        if (QFontMetrics(narrow).horizontalAdvance(Label1->text()) <= Label1->width()) {
            break;
        }
    }
    Label1->setFont(narrow);
    EVHU = makeWidget<QLineEdit>(this, "EVHU", 160, 0, 458, 21);
    EVHU->setReadOnly(true);
    BVHU = makeButton(this, "BVHU", "...", 625, 0, 21, 21);
    BxVHU = makeButton(this, "BxVHU", "X", 649, 0, 21, 21);
    Ltip1 = makeCaption(this, "Ltip1", 684, 4, 130);

    Lcat = makeCaption(this, "Lcat", 8, 52, 214);
    Ltip = makeCaption(this, "Ltip", 223, 52, 590);
    Lntom = makeCaption(this, "Lntom", 8, 76, 210);
    Lvtom = makeCaption(this, "Lvtom", 224, 76, 210);
    Lnomvo = makeCaption(this, "Lnomvo", 440, 76, 230);
    Ldop = makeCaption(this, "Ldop", 680, 76, 130);
    Lmest = makeCaption(this, "Lmest", 8, 100, 800);
    Lvpad = makeCaption(this, "Lvpad", 8, 124, 425);
    Lgvk = makeCaption(this, "Lgvk", 440, 124, 235);
    Lnew = makeCaption(this, "Lnew", 680, 124, 130);

    Memo1 = makeWidget<QPlainTextEdit>(this, "Memo1", 2, 140, 185, 89);
    Memo1->setVisible(false);

    model_ = new QStringListModel(this);
    // The delegate below fixes every row at 15 pixels, whatever the font's own line height.
    LB = toolkit::makeMainList(this, model_, QRect(0, 148, 797, 269), 12);
    LB->setItemDelegate(new FixedRowDelegate(15, LB));

    EP = makeWidget<QLineEdit>(this, "EP", 1, 427, 121, 21);
    Bp = makeButton(this, "Bp", "Найти", 131, 428, 75, 25);
    Bpp = makeButton(this, "Bpp", "Продолжить", 213, 428, 84, 25);
    // Only a successful search step enables "Продолжить".
    Bpp->setEnabled(false);
    Linf = toolkit::makeWarningCaption(this, "Linf", 301, 433, 290);
    CBsort = makeWidget<QCheckBox>(this, "CBsort", 596, 428, 135, 17);
    CBsort->setText(QString::fromUtf8("сортировка по коду"));
    CBfil = makeWidget<QCheckBox>(this, "CBfil", 736, 428, 80, 17);
    CBfil->setText(QString::fromUtf8("фильтр"));
    Bconf = toolkit::makeSettingsButton(this, 2, 458);
    Bconf->setFocusPolicy(Qt::StrongFocus);
    Brun = makeButton(this, "Brun", "Обновить", 430, 458, 75, 25);
    // Hidden, but BrunClick is still called from code as the list's refresh.
    Brun->setVisible(false);
    BitBtn2 = makeButton(this, "BitBtn2", "Выбрать", 602, 458, 100, 30);
    BitBtn2->setDefault(true);  // drawn as the default; Enter on it chooses as Enter in the list
    Bexit = makeButton(this, "Bexit", "Выход", 710, 458, 100, 30);

    // top to bottom, left to right, as the controls stand on the screen
    toolkit::chainTabOrder(
        {EVHU, BVHU, BxVHU, LB, EP, Bp, Bpp, CBsort, CBfil, Bconf, Brun, BitBtn2, Bexit});

    // Both site buttons share BVHUClick, which tells them apart by the sender.
    connect(BVHU, &QPushButton::clicked, this, [this] { BVHUClick(BVHU); });
    connect(BxVHU, &QPushButton::clicked, this, [this] { BVHUClick(BxVHU); });
    toolkit::connectMainList(
        LB, [this] { return filling_; }, [this] { LBClick(); }, [this] { BexitClick(LB); });
    toolkit::connectSearchBox(
        EP, Bp, Bpp, [this] { BpClick(); }, [this] { BppClick(); });
    connect(CBsort, &QCheckBox::clicked, this, [this] { CBsortClick(); });
    connect(CBfil, &QCheckBox::clicked, this, [this] { CBfilClick(); });
    connect(Bconf, &QToolButton::clicked, this, [this] { BconfClick(); });
    connect(Brun, &QPushButton::clicked, this, [this] { BrunClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BexitClick(BitBtn2); });
    connect(Bexit, &QPushButton::clicked, this, [this] { BexitClick(Bexit); });
}

void TfmMain::FormActivate() {
    startUpTrigger_->markDone();  // a start-up run before the window came up counts as it
    Memo1->clear();
    // The old list is emptied before the start-up, so stale rows are not shown during an import.
    setRows({}, {});
    StartUpPlan plan;
    {
        // The dialog's scope ends here, so the progress window is gone before the log is copied
        // into Memo1.
        ImportProgressDialog progress(this);
        plan = logic_.startUp([&progress](std::int64_t rows) { return progress.report(rows); });
    }
    for (const std::string& line : logic_.state().lists.log) {
        Memo1->appendPlainText(toQString(line));
    }
    ++startUps_;
    showSiteText();
    // A refresh plan and a picker plan can both hold, and then the list is filled twice.
    if (plan.refresh) {
        BrunClick();
    }
    if (plan.openPicker) {
        openSitePicker();
        // After the picker the list is filled whatever site was chosen.
        BrunClick();
    }
    if (plan.completed) {
        // Only a start-up that the plan marks completed gets its closing step.
        logic_.finishStartUp();
    }
}

void TfmMain::showSiteText() {
    EVHU->setText(toQString(logic_.state().siteText));
    EVHU->setCursorPosition(0);  // a long site text shows its code, not its end
}

void TfmMain::clearListNotes() {
    Linf->clear();
    showLabels(DetailLabels{});
}

void TfmMain::BrunClick() {
    // Every fill starts from an empty list and cleared notes, then builds its request from the
    // current site, list kind, search text and check boxes.
    Ltip1->setText(toQString(listKindCaption(logic_.state().listKind)));
    Memo1->clear();
    setRows({}, {});
    clearListNotes();
    ListRequest request;
    request.siteText = logic_.state().siteText;
    request.listKind = logic_.state().listKind;
    request.searchText = toolkit::fromQString(EP->text());
    request.filterOn = CBfil->isChecked();
    request.sortByCode = CBsort->isChecked();
    ListContent content = logic_.refresh(request);
    if (!content.filterMessage.empty()) {
        // A filter message replaces the list: the list stays empty and only the message shows.
        Linf->setText(toQString(content.filterMessage));
        return;
    }
    // A site with no rows leaves the list empty with no note.
    if (content.siteWithoutRows) {
        return;
    }
    setRows(std::move(content.rows), content.visible);
    if (!rows_.empty()) {
        // The first row is selected without the click handler, so LBClick is called below to show
        // its details.
        selectRow(0);
    }
    LB->setFocus();
    LBClick();
}

bool TfmMain::reloadList() {
    // The selected row's code is taken before the reload so it can be looked for among the new
    // rows.
    const int selected = selectedRow();
    const std::string selectedCode =
        selected < 0 || static_cast<std::size_t>(selected) >= rows_.size()
            ? std::string()
            : codeOfEntry(rows_[static_cast<std::size_t>(selected)]);
    std::optional<ListContent> content = logic_.reloadList();
    // False when `logic_` had nothing to reload.
    if (!content) {
        return false;
    }
    if (content->rows == rows_) {
        // read again unchanged (on a share every few seconds): the list stays as it is, with
        // its current row, scroll position and keyboard state
        return true;
    }
    setRows(std::move(content->rows), content->visible);
    if (!content->filterMessage.empty()) {
        Linf->setText(toQString(content->filterMessage));
    }
    if (rows_.empty()) {
        showLabels(DetailLabels{});
    }
    // Rows are matched by code, not position: if the selected code is absent from the new rows,
    // that row was deleted.
    if (!selectedCode.empty() &&
        std::none_of(rows_.begin(), rows_.end(),
                     [&](const std::string& row) { return codeOfEntry(row) == selectedCode; })) {
        dropGoneSelection();
    }
    return true;
}

void TfmMain::dropGoneSelection() {
    // Clearing the selection raises `filling_`, so this change does not count as a user's click.
    filling_ = true;
    LB->selectionModel()->clear();
    filling_ = false;
    showLabels(DetailLabels{});
    Linf->setText(QString::fromUtf8("Запись удалена другим пользователем"));
    goneNoteShown_ = true;
    // The watch moves the current row to a neighbour once this reload returns (when rows are
    // left); LBClick undoes that move, and a reload that leaves no row lets the flag go.
    selectionGone_ = !rows_.empty();
    // If the watch's move does not reach LBClick before the event loop runs again, the flag drops
    // anyway, so a later real click is not swallowed.
    QTimer::singleShot(0, this, [this] { selectionGone_ = false; });
}

void TfmMain::setRows(std::vector<std::string> rows, const std::vector<std::string>& visible) {
    // The model swap resets the selection; `filling_` marks that as the code's own change.
    filling_ = true;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(visible.size()));
    for (const std::string& row : visible) {
        lines.append(toQString(row));
    }
    model_->setStringList(lines);
    rows_ = std::move(rows);
    filling_ = false;
}

int TfmMain::selectedRow() const {
    return toolkit::selectedRow(LB);
}

void TfmMain::selectRow(int row) {
    filling_ = true;
    LB->setCurrentIndex(model_->index(row));
    filling_ = false;
}

void TfmMain::LBClick() {
    // The first LBClick after a deleted row only clears the selection the watch has just moved to
    // a neighbour, and the note stays.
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
    // With no selection (-1), or an index past `rows_`, nothing is shown.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return;
    }
    // When details gives nothing, the labels of the previous row stay.
    if (const std::optional<DetailLabels> labels =
            logic_.details(rows_[static_cast<std::size_t>(row)])) {
        showLabels(*labels);
    }
}

void TfmMain::showLabels(const DetailLabels& labels) {
    Lcat->setText(toQString(labels.category));
    Ltip->setText(toQString(labels.type));
    Lntom->setText(toQString(labels.volumeNumber));
    Lvtom->setText(toQString(labels.volumeVersion));
    Lnomvo->setText(toQString(labels.number));
    Ldop->setText(toQString(labels.extra));
    Lmest->setText(toQString(labels.location));
    Lvpad->setText(toQString(labels.mouth));
    Lgvk->setText(toQString(labels.gvkCode));
    Lnew->setText(toQString(labels.newMark));
}

void TfmMain::showFound(std::size_t row) {
    selectRow(static_cast<int>(row));
    // The row is brought into view, and LBClick shows its details, since selectRow kept the
    // handler quiet.
    LB->scrollTo(model_->index(static_cast<int>(row)));
    LBClick();
}

void TfmMain::BpClick() {
    Linf->clear();
    // With an empty search text only the note is cleared, and no search runs.
    if (!EP->text().isEmpty()) {
        showSearch(search_.find(rows_.size(), rowText(), toolkit::fromQString(EP->text())));
    }
}

void TfmMain::BppClick() {
    showSearch(search_.findNext(rows_.size(), rowText(), toolkit::fromQString(EP->text())));
}

toolkit::ListSearch::EntryText TfmMain::rowText() const {
    // The lambda reads `rows_` each time it is called, so a search sees the rows as they stand at
    // that moment.
    return [this](std::size_t row) { return rows_[row]; };
}

void TfmMain::showSearch(const toolkit::SearchOutcome& outcome) {
    toolkit::showSearchOutcome(outcome, Linf, Bpp, [this](std::size_t row) { showFound(row); });
    EP->setFocus();  // a second Enter searches on instead of choosing the found row
}

void TfmMain::CBfilClick() {
    if (toolkit::nameFilterClicked(CBfil, EP)) {
        BrunClick();
    }
    CBfil->setFocus();  // Enter after the tick chooses nothing (the list would choose its row)
}

void TfmMain::CBsortClick() {
    BrunClick();
    CBsort->setFocus();
}

void TfmMain::BexitClick(QObject* sender) {
    // "Выход" is recognised by its object name; any other sender, or none, goes on to the choice.
    if (sender != nullptr && sender->objectName() == "Bexit") {
        // The window closes only when `logic_` agrees to the exit.
        if (logic_.exit()) {
            close();
        }
        return;
    }
    // A table changed under the list is read again first: the row handed off is the row as
    // the table holds it now, and a row no longer there is not handed off.
    if (watch_->check() == toolkit::TableWatch::Outcome::SelectionMoved) {
        return;
    }
    // nothing selected: the empty hand-off, as "Выход" writes it
    const int row = selectedRow();
    const std::string visible =
        row < 0 ? std::string() : toolkit::fromQString(model_->index(row).data().toString());
    const ChoiceOutcome outcome = logic_.choose(visible);
    // Any other outcome keeps the window open.
    if (outcome == ChoiceOutcome::Written || outcome == ChoiceOutcome::NoSelection) {
        close();
    }
}

void TfmMain::BVHUClick(QObject* sender) {
    // "X" clears the site and empties the list without asking `logic_` for new rows.
    if (sender == BxVHU) {
        logic_.setSiteText({});
        EVHU->clear();
        setRows({}, {});  // the row list goes with the lines: search and export see no rows
        clearListNotes();
        return;
    }
    // Trimmed texts are compared, so a change in blanks alone does not fill the list again.
    const std::string before = toolkit::TrimText(logic_.state().siteText);
    openSitePicker();
    if (toolkit::TrimText(logic_.state().siteText) != before) {
        Memo1->clear();
        BrunClick();
    }
}

void TfmMain::openSitePicker() {
    // The picker edits a copy, which is stored back whether or not the dialog was accepted.
    std::string siteText = logic_.state().siteText;
    TfmSp_VHU picker(siteText, logic_.state().listKind, logic_.state().settings.directoriesFolder,
                     this);
    picker.exec();
    logic_.setSiteText(std::move(siteText));
    showSiteText();
}

void TfmMain::BconfClick() {
    // The settings dialog is given FormActivate as the start-up to run again after it saves.
    toolkit::TfmConf dialog(logic_.confProgram([this] { FormActivate(); }), logic_.confSettings(),
                            this);
    dialog.exec();
}

}  // namespace waterbook
