/*
 * A modal dialog that reads the site tree file from the directories folder, shows it as a tree,
 * searches the node texts and writes the chosen site into the caller's string. The constructor
 * builds and wires the widgets. The first show runs FormActivate, which parses the file and fills
 * both items_ and nodeList_ in the same tree order, so one position picked by a search or by
 * matching the site text indexes both. TVChange enables Brun only for a selected node that
 * isChoosableNode accepts. BrunClick either opens a group or accepts, and Enter in the tree or the
 * search box is routed by eventFilter.
 */
#include "waterbook/gui/site_picker_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "storage/platform/file_names.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"
#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/main_list.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/screen_fit.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
// siteText is kept as a reference, so the caller's string must outlive the dialog; listKind and
// the folder are copied in.
TfmSp_VHU::TfmSp_VHU(std::string& siteText, std::string listKind, std::string directoriesFolder,
                     QWidget* parent)
    : QDialog(parent),
      siteText_(siteText),
      listKind_(std::move(listKind)),
      folder_(std::move(directoriesFolder)) {
    setObjectName("fmSp_VHU");
    setWindowTitle(QString::fromUtf8("Справочник \"Водохозяйственные участки\" (выбор)"));
    resize(640, 520);

    TV = new QTreeWidget(this);
    TV->setObjectName("TV");
    TV->setHeaderHidden(true);
    TV->setIndentation(19);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long site name is read whole by scrolling sideways, or in the row's tooltip.
    TV->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TV->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TV->header()->setStretchLastSection(false);
    TV->setExpandsOnDoubleClick(false);  // a double click chooses: BrunClick opens a group
    TV->installEventFilter(this);
    EP = new QLineEdit(this);
    EP->setObjectName("EP");
    EP->installEventFilter(this);
    Bp = new QPushButton(QString::fromUtf8("Найти"), this);
    Bp->setObjectName("Bp");
    Bpp = new QPushButton(QString::fromUtf8("Продолжить"), this);
    Bpp->setObjectName("Bpp");
    Bpp->setEnabled(false);
    Linf = new QLabel(this);
    Linf->setObjectName("Linf");
    Linf->setStyleSheet("color: red; font-weight: bold;");
    Brun = new QPushButton(QString::fromUtf8("Выбрать"), this);
    Brun->setObjectName("Brun");
    QFont bold = Brun->font();
    bold.setBold(true);
    Brun->setFont(bold);
    // Brun starts disabled; only TVChange enables it, and FormActivate calls TVChange as its last
    // step.
    Brun->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(EP);
    bottom->addWidget(Bp);
    bottom->addWidget(Bpp);
    bottom->addWidget(Linf, 1);
    bottom->addWidget(Brun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TV, 1);
    layout->addLayout(bottom);

    connect(TV, &QTreeWidget::currentItemChanged, this, [this] { TVChange(); });
    // Clicks recheck too, because clicking the item that is already current emits no
    // currentItemChanged.
    connect(TV, &QTreeWidget::itemClicked, this, [this] { TVChange(); });
    connect(TV, &QTreeWidget::itemDoubleClicked, this, [this] { BrunClick(); });
    connect(Brun, &QPushButton::clicked, this, [this] { BrunClick(); });
    connect(Bp, &QPushButton::clicked, this, [this] { BpClick(); });
    connect(Bpp, &QPushButton::clicked, this, [this] { BppClick(); });
    toolkit::placeOnScreen(this);
}

// activated_ limits FormActivate to the first show, so showing the dialog again keeps the tree and
// the selection.
void TfmSp_VHU::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TfmSp_VHU::FormActivate() {
    toolkit::BusyCursor busy;
    // The file name is appended directly to folder_, so folder_ must end with a path separator.
    const std::string path = folder_ + kSiteTreeFile;
    const std::optional<std::string> found = storage::platform::findExisting(path);
    std::ifstream in;
    // When findExisting yields nothing, `in` stays unopened and the check below takes the error
    // path.
    if (found) {
        in.open(storage::platform::osPath(*found), std::ios::binary);
    }
    if (!in) {
        toolkit::ShowInfo(toolkit::cp1251("Укажите в настройке путь к справочникам (VHU.tvf) !!!"));
        // The reject is queued because this code runs inside showEvent; the dialog closes once
        // control returns to the event loop.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // The file is opened in binary mode, so parseSiteTree gets the bytes with no newline
    // translation.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SiteTree tree = parseSiteTree(bytes);
    if (tree.error) {
        toolkit::ShowInfo(*tree.error);  // the nodes read before the bad line are shown
    }
    // For list kind "50", leading top nodes are cut with removeLeadingTopNodes before filling, so
    // items_ and nodeList_ are both built from the shortened tree.
    const bool seas = listKind_ == "50" && tree.nodes.size() > 1;
    if (seas) {
        removeLeadingTopNodes(tree, 21);
    }
    fillTree(tree);
    nodeList_ = waterbook::nodeList(tree);
    if (seas && items_.size() > 1) {
        // The node right after the first remaining one: the first sea under its group.
        selectNode(1);
    }
    // A non-empty site text overrides the sea preselection: the first node whose trimmed text
    // equals it becomes current. With no match, the earlier selection stays.
    const std::string wanted = toolkit::TrimText(siteText_);
    if (!wanted.empty()) {
        for (std::size_t i = 0; i < nodeList_.size(); ++i) {
            if (toolkit::TrimText(nodeList_[i]) == wanted) {
                selectNode(i);
                break;
            }
        }
    }
    // Brun's state is set here as well, because when nothing was selected no signal fired to set
    // it.
    TVChange();
}

// node.level is the node's depth. parents is cut to that length, so parents.back() is the nearest
// open node one level up. For levels 0,1,2,1 the third item goes under the second, and the fourth
// goes under the first.
void TfmSp_VHU::fillTree(const SiteTree& tree) {
    TV->clear();
    items_.clear();
    std::vector<QTreeWidgetItem*> parents;  // the open branch, one item per level
    for (const SiteNode& node : tree.nodes) {
        parents.resize(static_cast<std::size_t>(node.level));
        QTreeWidgetItem* item =
            parents.empty() ? new QTreeWidgetItem(TV) : new QTreeWidgetItem(parents.back());
        item->setText(0, toolkit::toQString(node.text));
        item->setToolTip(0, item->text(0));
        // items_ grows in node order, so a position in nodeList_ (built from the same tree)
        // addresses the matching item.
        items_.push_back(item);
        parents.push_back(item);
    }
}

void TfmSp_VHU::selectNode(std::size_t position) {
    // Positions past the end are ignored, so a search or preselection beyond the tree changes
    // nothing.
    if (position >= items_.size()) {
        return;
    }
    TV->setCurrentItem(items_[position]);
    TV->scrollToItem(items_[position]);
    // Focus moves to the tree, so a following Enter goes through eventFilter and chooses.
    TV->setFocus();
}

QTreeWidgetItem* TfmSp_VHU::selectedItem() const {
    QTreeWidgetItem* item = TV->currentItem();
    // A current item can exist without being selected, so both conditions are required for a
    // selection.
    return item != nullptr && item->isSelected() ? item : nullptr;
}

void TfmSp_VHU::TVChange() {
    const QTreeWidgetItem* item = selectedItem();
    Brun->setEnabled(item != nullptr && isChoosableNode(toolkit::fromQString(item->text(0))));
}

void TfmSp_VHU::BrunClick() {
    // The enable state is rechecked first. A double click or Enter on a node that cannot be chosen
    // then opens it instead of choosing it.
    TVChange();
    QTreeWidgetItem* item = selectedItem();
    if (item == nullptr) {
        return;
    }
    if (!Brun->isEnabled()) {
        item->setExpanded(true);
        return;
    }
    const std::string chosen = toolkit::TrimText(toolkit::fromQString(item->text(0)));
    // The caller's string is replaced only when the trimmed texts differ, so an unchanged choice
    // keeps its original spacing.
    if (toolkit::TrimText(siteText_) != chosen) {
        siteText_ = chosen;
    }
    accept();
}

void TfmSp_VHU::BpClick() {
    // Both searches run over every node text through nodeText, on the same search_ object, with
    // the current box text.
    showSearch(search_.find(nodeList_.size(), nodeText(), toolkit::fromQString(EP->text())));
}

void TfmSp_VHU::BppClick() {
    showSearch(search_.findNext(nodeList_.size(), nodeText(), toolkit::fromQString(EP->text())));
}

toolkit::ListSearch::EntryText TfmSp_VHU::nodeText() const {
    // The lambda captures this, so the returned function must not be used after the dialog is
    // gone.
    return [this](std::size_t node) { return nodeList_[node]; };
}

void TfmSp_VHU::showSearch(const toolkit::SearchOutcome& outcome) {
    toolkit::showSearchOutcome(outcome, Linf, Bpp, [this](std::size_t node) { selectNode(node); });
}

bool TfmSp_VHU::eventFilter(QObject* watched, QEvent* event) {
    // A handled Enter returns true, so it stops here and does not also reach the dialog's default
    // key handling.
    if (toolkit::isEnterKey(event)) {
        if (watched == TV) {
            BrunClick();
            return true;
        }
        if (watched == EP) {
            BpClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace waterbook
