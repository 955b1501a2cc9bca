/*
 * Turns the filter boxes into the BR text and restores them at start-up. restoreFilters applies
 * BR, or BVU when BR is empty, and then the command-line argument, so the argument overrides the
 * saved state. Every number goes through numberOrReport, which shows the error before the caller
 * returns false.
 */
#include "partybook/core/filter_state.h"

#include "partybook/core/integer_text.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace partybook {
namespace {

std::optional<int> numberOrReport(std::string_view text) {
    const auto number = integerFromText(text);
    if (!number) {
        toolkit::ui().showError(notIntegerMessage(text));
    }
    return number;
}

}  // namespace

std::string filterStateText(const FilterBoxes& boxes) {
    // An administration choice wins over a region: position 4 gives "1,4", and region 7 in name
    // order gives "2,7,0".
    if (boxes.administration >= 0) {
        return "1," + std::to_string(boxes.administration);
    }
    if (boxes.region < 0) {
        return {};
    }
    return "2," + std::to_string(boxes.region) + (boxes.regionsByCode ? ",1" : ",0");
}

bool restoreFilters(FilterBoxes& boxes, std::string_view br, std::string_view bvu,
                    const std::optional<std::string>& argument) {
    if (!br.empty()) {
        const std::string kind = toolkit::FieldOf(br, 1, ',');
        const auto position = numberOrReport(toolkit::FieldOf(br, 2, ','));
        if (!position) {
            return false;
        }
        if (kind == "1") {
            selectAdministration(boxes, *position);
        } else {
            // The order is set before the position because setRegionOrder clears the region. Any
            // kind but "1" counts as a region, and any third field but "1" means name order.
            setRegionOrder(boxes, toolkit::FieldOf(br, 3, ',') == "1");
            selectRegion(boxes, *position);
        }
    } else if (!bvu.empty()) {
        const auto position = numberOrReport(bvu);
        if (!position) {
            return false;
        }
        selectAdministration(boxes, *position);
    }
    if (argument && *argument != kNewArgument) {
        const auto number = numberOrReport(*argument);
        if (!number) {
            return false;
        }
        clearRegion(boxes);
        // Argument 3 selects position 2; 0 or a negative number selects nothing, which leaves both
        // boxes empty.
        selectAdministration(boxes, *number > 0 ? *number - 1 : -1);
    }
    return true;
}

}  // namespace partybook
