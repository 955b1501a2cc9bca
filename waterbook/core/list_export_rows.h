#pragma once

#include <string>
#include <vector>

#include "toolkit/core/list_export_table.h"
#include "waterbook/core/water_body_records.h"

// The main list of water bodies as it goes to a spreadsheet or to paper: the rows in the
// order they are listed, with the columns the list shows (code, name, GVK code) and the
// details of each water body (the parts of its code, location, mouth, new mark). Paper gets
// the listed columns only.
namespace waterbook {

// `rows`: the row list entries (list_rows.h) as listed; `records`: the table, where each
// row's code is sought for its details (a row whose code is not found keeps them empty);
// `siteText`: the site the list shows, for the heading.
toolkit::ListExportTable waterBodyListTable(const std::vector<std::string>& rows,
                                            WaterBodyRecords& records, const std::string& siteText);

// The same over the directory table of table slot 1.
toolkit::ListExportTable waterBodyListTable(const std::vector<std::string>& rows,
                                            const std::string& siteText);

}  // namespace waterbook
