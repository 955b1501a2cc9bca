#pragma once

#include <string>
#include <vector>

#include "waterbook/core/water_body_records.h"

// The refresh of the main list ("Обновить"): the rows of the site of the site text, of the
// list kind, through the name filter, in name order (or in code order), as the row list and
// the visible rows that move in step.
namespace waterbook {

struct ListRequest {
    std::string siteText;
    std::string listKind;
    std::string searchText;   // the content of EP; trimmed and upper-cased for the filter
    bool filterOn = false;    // CBfil
    bool sortByCode = false;  // CBsort
};

struct ListContent {
    std::vector<std::string> rows;     // the row list
    std::vector<std::string> visible;  // the rows of LB, in step with `rows`
    // Set when the site has no rows: "По участку " + site text + " нет водотоков!" (already
    // shown with ShowInfo).
    bool siteWithoutRows = false;
    // "Нет ВО для фильтра!" for Linf when the filter left nothing; empty otherwise.
    std::string filterMessage;
};

// The caption of Ltip1 for a list kind: "Водоемы", "Водотоки", "Моря" or empty.
std::string listKindCaption(const std::string& listKind);

// Reads the site's rows from `records` (which is left on the last record read) and lays
// them out. A site without rows shows its message with ShowInfo.
ListContent loadList(WaterBodyRecords& records, const ListRequest& request);

// The last part of the refresh with "сортировка по коду": the visible rows re-ordered by code
// through the sort list, and the row list rebuilt from it.
void orderByCode(ListContent& content);

}  // namespace waterbook
