#pragma once

#include "toolkit/core/list_export_table.h"

class QPrinter;
class QWidget;

// The list on paper: A4 pages, each with the list's title and the column captions at the
// top and "Страница N из M" at the bottom; the columns of `printedColumns` share the page
// width by the length of their texts, a cell too long for its column is cut with "…".
namespace toolkit {

// A4, portrait, 15 mm margins.
void setUpListPrinter(QPrinter& printer);

// The number of pages `table` takes on `printer`.
int listPageCount(const ListExportTable& table, QPrinter& printer);

// Paints `table` onto `printer` (the pages of its page range, or all). False when the
// printer cannot be painted on.
bool printList(const ListExportTable& table, QPrinter& printer);

// The print preview dialog over `table`, modal to `parent`; printing from it goes to the
// printer or PDF file the user chooses. Returns when the dialog is closed.
void previewList(const ListExportTable& table, QWidget* parent);

}  // namespace toolkit
