#pragma once

#include <string>

#include "partybook/core/filter_boxes.h"
#include "partybook/core/row_list.h"

namespace partybook {

class RowSource;

// What the main list shows of INN.DBF.
struct ListFilter {
    std::string administrationCode;  // 2 digits: only rows whose BVU starts with it
    std::string regionCode;          // 2 digits: only rows whose INN starts with it
    bool byName = false;             // `CBfil`: only rows whose INN or name holds the text
    std::string nameText;            // `EP` as typed (trimmed before use)
};

// The filter of the main window's boxes.
ListFilter listFilterOf(const FilterBoxes& boxes, bool byName, std::string nameText);

// The rows of every record of `source` that passes the filter, in tag order (by INN),
// read under the busy cursor.
// With `byName` and a text that is empty after trimming, no row passes.
// OrderedReadGaveUp (row_source.h) when the table's records could not be read in order.
RowList loadRows(RowSource& source, const ListFilter& filter);

}  // namespace partybook
