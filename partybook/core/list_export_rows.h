#pragma once

#include <string>

#include "partybook/core/row_list.h"
#include "toolkit/core/list_export_table.h"

// The main list of water users as it goes to a spreadsheet or to paper: the rows in the
// order they are listed, with every field the list and the detail labels show (INN, name,
// the statistics codes, OGRN, the addresses, the kind, the failed checks) and the office,
// employee and date of entry. Paper gets INN, name and the failed checks.
namespace partybook {

// `title`: the administration or region the list shows, for the heading.
toolkit::ListExportTable waterUserListTable(const RowList& rows, const std::string& title);

}  // namespace partybook
