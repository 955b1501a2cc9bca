#pragma once

#include <QStyledItemDelegate>

namespace waterbook {

// Rows of one fixed height for the fixed-pitch list LB.
class FixedRowDelegate : public QStyledItemDelegate {
  public:
    FixedRowDelegate(int rowHeight, QObject* parent)
        : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(rowHeight_);
        return size;
    }

  private:
    int rowHeight_;
};

}  // namespace waterbook
