#include "partybook/core/list_loader.h"

#include <vector>

#include "storage/platform/large_pages.h"

#include "partybook/core/row_source.h"
#include "partybook/core/water_user.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace partybook {

ListFilter listFilterOf(const FilterBoxes& boxes, bool byName, std::string nameText) {
    return {chosenAdministrationCode(boxes), chosenRegionCode(boxes), byName, std::move(nameText)};
}

RowList loadRows(RowSource& source, const ListFilter& filter) {
    const std::string wanted = toolkit::UpperCyr(toolkit::TrimText(filter.nameText));
    if (filter.byName && wanted.empty()) {
        return {};
    }
    const toolkit::BusyCursor busy;
    RowList rows;
    // the place in tag order of each row appended
    std::vector<std::size_t, storage::platform::LargePageAllocator<std::size_t>> places;
    const std::size_t placeCount = source.visitInOrder([&](std::size_t place) {
        // The office and the INN decide most rows: they are read alone first, and the
        // whole record only for the rows that pass.
        if (!filter.administrationCode.empty() &&
            source.fieldText("BVU").substr(0, 2) != filter.administrationCode) {
            return;
        }
        if (!filter.regionCode.empty() &&
            source.fieldText("INN").substr(0, 2) != filter.regionCode) {
            return;
        }
        const RecordTexts texts = source.recordTexts();
        if (filter.byName) {
            const std::string searched = toolkit::UpperCyr(
                toolkit::PadRight(texts[kInnText], 14) + toolkit::PadRight(texts[kNameText], 200));
            if (searched.find(wanted) == std::string::npos) {
                return;
            }
        }
        rows.append(texts);
        places.push_back(place);
    });
    rows.putInOrder(places, placeCount);
    return rows;
}

}  // namespace partybook
