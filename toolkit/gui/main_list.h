#pragma once

#include <QRect>

#include <cstddef>
#include <functional>

#include "toolkit/core/list_search.h"

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

// The main list LB of both programs and the search box under it.
namespace toolkit {

// The list: one selected row at a time, not editable, rows of one height, in the fixed-pitch
// font `fontPixels` pixels high.
QListView* makeMainList(QWidget* parent, QAbstractItemModel* model, QRect geometry, int fontPixels);

// A click on a row and a move of the current row (unless `filling` says the form is filling
// the list) show the row's details; a double click and Enter choose the row.
void connectMainList(QListView* list, std::function<bool()> filling, std::function<void()> show,
                     std::function<void()> choose);

// "Найти" and Enter in the search text search from the top; "Продолжить" searches on.
void connectSearchBox(QLineEdit* text, QPushButton* find, QPushButton* findNext,
                      std::function<void()> onFind, std::function<void()> onFindNext);

// A click on the name filter box "фильтр": ticked while the search text is empty, it is
// unticked again and false says nothing is to be done; otherwise the list is to be loaded
// again (unticked: the full list).
bool nameFilterClicked(QCheckBox* filter, const QLineEdit* text);

// Shows what a search found: the label under the list gets the outcome's message, "Продолжить"
// its state, and `show` the entry found.
void showSearchOutcome(const SearchOutcome& outcome, QLabel* info, QPushButton* findNext,
                       const std::function<void(std::size_t)>& show);

}  // namespace toolkit
