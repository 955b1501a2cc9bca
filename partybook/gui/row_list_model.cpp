/*
 * Presents a RowList as a flat Qt list model. rowCount and data read rows_ directly, while setRows
 * and sort wrap each change in a model reset, so the view rebuilds and drops its selection.
 */
#include "partybook/gui/row_list_model.h"

#include "toolkit/gui/qt_text.h"

namespace partybook {

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    // The row's visible line is made only when the view asks for it.
    return toolkit::toQString(rows_.visibleLine(static_cast<std::size_t>(index.row())));
}

void RowListModel::setRows(RowList rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RowListModel::sort(RowOrder order) {
    beginResetModel();
    rows_.sort(order);
    endResetModel();
}

}  // namespace partybook
