#pragma once

#include <QRect>

#include <functional>

class QAbstractItemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

// The main list LB of both programs and the search box under it.
namespace toolkit {

// The list: one selected row at a time, not editable, rows of one height, in the fixed-pitch
// font `fontPixels` pixels high.
QListView* MakeMainList(QWidget* parent, QAbstractItemModel* model, QRect geometry, int fontPixels);

// A click on a row and a move of the current row (unless `filling` says the form is filling
// the list) show the row's details; a double click and Enter choose the row.
void ConnectMainList(QListView* list, std::function<bool()> filling, std::function<void()> show,
                     std::function<void()> choose);

// "Найти" and Enter in the search text search from the top; "Продолжить" searches on.
void ConnectSearchBox(QLineEdit* text, QPushButton* find, QPushButton* findNext,
                      std::function<void()> onFind, std::function<void()> onFindNext);

}  // namespace toolkit
