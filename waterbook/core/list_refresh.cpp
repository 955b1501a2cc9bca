/*
 * Loads the main list for one site: loadList walks the records from the site key while codes begin
 * with it, keeps the rows of the requested kind and search text, and orders them by name or,
 * through orderByCode, by code. rows and visible stay parallel, one entry for each visible row.
 */
#include "waterbook/core/list_refresh.h"

#include <string_view>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/show_info.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/qt/russian_collation.h"
#include "waterbook/core/command_line.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/core/site_code.h"

namespace waterbook {

std::string listKindCaption(const std::string& listKind) {
    if (listKind == kStandingWaters) {
        return toolkit::cp1251("Водоемы");
    }
    if (listKind == kWatercourses) {
        return toolkit::cp1251("Водотоки");
    }
    if (listKind == kSeas) {
        return toolkit::cp1251("Моря");
    }
    return {};
}

ListContent loadList(WaterBodyRecords& records, const ListRequest& request) {
    ListContent content;
    const std::string filter = toolkit::UpperCyr(toolkit::TrimText(request.searchText));
    const std::string key = siteKeyOfText(request.siteText);
    // Only kinds "1" and "2" restrict the list; kind "50" and any other kind list every row of the
    // site.
    const bool byKind = request.listKind == kStandingWaters || request.listKind == kWatercourses;
    const bool filtering = !filter.empty() && request.filterOn;

    // An empty site key names no site (the seek of an empty key would match every row).
    if (key.empty() || !records.seek(key) || records.field("ID").compare(0, key.size(), key) != 0) {
        toolkit::ShowInfo(toolkit::cp1251("По участку ") +
                          toolkit::TrimText(std::string_view(request.siteText).substr(0, 200)) +
                          toolkit::cp1251(" нет водотоков!"));
        // Also set when the seek lands on a record outside the site; the message shows at most 200
        // characters of the site text.
        content.siteWithoutRows = true;
        return content;
    }
    while (!records.atEnd()) {
        const std::string code = records.field("ID");
        if (code.compare(0, key.size(), key) != 0) {
            break;
        }
        // The kind is the first digit of the type code, character 11: type 21 (river) has '2'
        // there and lists as a watercourse, type 11 (lake) as a standing water.
        const bool kindMatches = !byKind || (code.size() > 10 && code[10] == request.listKind[0]);
        if (kindMatches) {
            const std::string name = records.field("NVO");
            // A substring match on upper-cased names, so letter case does not matter.
            if (!filtering || toolkit::UpperCyr(name).find(filter) != std::string::npos) {
                content.rows.push_back(rowEntry(name, code, records.field("KVO")));
            }
        }
        if (!records.next()) {
            break;
        }
    }
    // The code order is made from the visible rows alone and no two of them are equal, so
    // the name order it replaces need not be made first.
    if (!request.sortByCode) {
        toolkit::sortRussian(content.rows);
    }
    // With a search text and no matching row, the message is set and visible stays empty.
    if (!filter.empty() && content.rows.empty()) {
        content.filterMessage = toolkit::cp1251("Нет ВО для фильтра!");
        return content;
    }
    content.visible.reserve(content.rows.size());
    for (const std::string& entry : content.rows) {
        content.visible.push_back(visibleRow(entry));
    }
    if (request.sortByCode) {
        orderByCode(content);
    }
    return content;
}

void orderByCode(ListContent& content) {
    std::vector<std::string> sortList;
    sortList.reserve(content.visible.size());
    for (const std::string& row : content.visible) {
        sortList.push_back(sortEntry(row));
    }
    toolkit::sortRussian(sortList);
    content.visible.clear();
    content.rows.clear();
    // Both lists are rebuilt from the one sorted list, so rows[i] stays the entry of visible[i].
    for (const std::string& entry : sortList) {
        content.visible.push_back(visibleRowOfSortEntry(entry));
        content.rows.push_back(rowEntryOfSortEntry(entry));
    }
}

}  // namespace waterbook
