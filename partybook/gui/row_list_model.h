#pragma once

#include <QAbstractListModel>

#include "partybook/core/row_list.h"

namespace partybook {

// The lines of the list `LB`: one per row of the row list, laid out only when the view
// shows it, so a list of every record of a large INN.DBF fills at once.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const RowList& rows() const { return rows_; }
    // Replaces the rows (the view loses its selection).
    void setRows(RowList rows);
    // Re-orders the rows (the view loses its selection).
    void sort(RowOrder order);

  private:
    RowList rows_;
};

}  // namespace partybook
