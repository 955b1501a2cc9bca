#include "toolkit/gui/main_list.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "toolkit/gui/form_widgets.h"

namespace toolkit {

QListView* MakeMainList(QWidget* parent, QAbstractItemModel* model, QRect geometry,
                        int fontPixels) {
    auto* list = MakeWidget<QListView>(parent, "LB", geometry.x(), geometry.y(), geometry.width(),
                                       geometry.height());
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont fixed = FixedPitchFont();
    fixed.setPixelSize(fontPixels);
    list->setFont(fixed);
    return list;
}

void ConnectMainList(QListView* list, std::function<bool()> filling, std::function<void()> show,
                     std::function<void()> choose) {
    QObject::connect(list, &QListView::clicked, list, [show] { show(); });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, list,
                     [filling = std::move(filling), show] {
                         if (!filling()) {
                             show();
                         }
                     });
    QObject::connect(list, &QListView::doubleClicked, list, [choose] { choose(); });
    OnEnterKey(list, std::move(choose));
}

void ConnectSearchBox(QLineEdit* text, QPushButton* find, QPushButton* findNext,
                      std::function<void()> onFind, std::function<void()> onFindNext) {
    QObject::connect(find, &QPushButton::clicked, find, [onFind] { onFind(); });
    QObject::connect(findNext, &QPushButton::clicked, findNext,
                     [onFindNext = std::move(onFindNext)] { onFindNext(); });
    OnEnterKey(text, std::move(onFind));
}

}  // namespace toolkit
