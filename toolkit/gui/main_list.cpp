/*
 * Builds the main list view and ties its signals and the search box's buttons to callbacks the
 * caller hands in. The functions keep no state of their own: each connection holds copies of its
 * callbacks and uses the widget as context, so it ends when that widget is destroyed. Call
 * makeMainList before connectMainList, which reaches the view's selection model; Qt replaces that
 * model on every setModel, so a later setModel would leave the row-change connection on the old
 * one.
 */
#include "toolkit/gui/main_list.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "toolkit/gui/form_widgets.h"
#include "toolkit/gui/qt_text.h"

namespace toolkit {

QListView* makeMainList(QWidget* parent, QAbstractItemModel* model, QRect geometry,
                        int fontPixels) {
    auto* list = makeWidget<QListView>(parent, "LB", geometry.x(), geometry.y(), geometry.width(),
                                       geometry.height());
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont fixed = fixedPitchFont();
    fixed.setPixelSize(fontPixels);
    list->setFont(fixed);
    return list;
}

void connectMainList(QListView* list, std::function<bool()> filling, std::function<void()> show,
                     std::function<void()> choose) {
    QObject::connect(list, &QListView::clicked, list, [show] { show(); });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, list,
                     [filling = std::move(filling), show] {
                         // While the form fills the list, the current row moves without the user,
                         // and the details are not redrawn for each of those moves.
                         if (!filling()) {
                             show();
                         }
                     });
    // `choose` is copied here before it is moved into onEnterKey, so the two lines must stay in
    // this order; the same holds for `onFind` in connectSearchBox.
    QObject::connect(list, &QListView::doubleClicked, list, [choose] { choose(); });
    onEnterKey(list, std::move(choose));
}

void connectSearchBox(QLineEdit* text, QPushButton* find, QPushButton* findNext,
                      std::function<void()> onFind, std::function<void()> onFindNext) {
    QObject::connect(find, &QPushButton::clicked, find, [onFind] { onFind(); });
    QObject::connect(findNext, &QPushButton::clicked, findNext,
                     [onFindNext = std::move(onFindNext)] { onFindNext(); });
    onEnterKey(text, std::move(onFind));
}

bool nameFilterClicked(QCheckBox* filter, const QLineEdit* text) {
    // For example, ticking the box with the search text empty unticks it and returns false;
    // unticking it, or ticking it over "abc", returns true.
    if (filter->isChecked() && text->text().isEmpty()) {
        filter->setChecked(false);
        return false;
    }
    return true;
}

void showSearchOutcome(const SearchOutcome& outcome, QLabel* info, QPushButton* findNext,
                       const std::function<void(std::size_t)>& show) {
    info->setText(toQString(outcome.message));
    // With no value here, the button keeps the state it had.
    if (outcome.continueEnabled) {
        findNext->setEnabled(*outcome.continueEnabled);
    }
    // `found` is the index of the entry in the list.
    if (outcome.found) {
        show(*outcome.found);
    }
}

}  // namespace toolkit
