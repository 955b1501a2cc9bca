/*
 * Keeps the positions chosen in the two filter boxes within range and turns them into the
 * two-digit codes the list filter uses. The pick handlers select in one box and clear the other,
 * while start-up selection leaves the other box alone. Both region orders are built once, and a
 * region position always refers to the order that regionsByCode names.
 */
#include "partybook/core/filter_boxes.h"

#include "partybook/core/fixed_lists.h"
#include "toolkit/core/number_text.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/qt/russian_collation.h"

namespace partybook {
namespace {

// A position of a box with `count` items, or -1 when it names none of them.
int positionIn(int position, std::size_t count) {
    // With 15 items, 3 stays 3, while 15 and -2 both give -1.
    return position >= 0 && static_cast<std::size_t>(position) < count ? position : -1;
}

std::vector<std::string> regionsByCode() {
    std::vector<std::string> items = regionItems();
    toolkit::sortRussian(items);
    return items;
}

std::vector<std::string> regionsByName() {
    std::vector<std::string> keyed;
    for (const auto& item : regionItems()) {
        // The key is the name after the "NN " prefix, padded to 80 characters, with the code
        // appended, so sorting orders by name and then by code: "01 X" becomes "X", 79 blanks and
        // "01".
        keyed.push_back(toolkit::PadRight(item.substr(3), 80) + item.substr(0, 2));
    }
    toolkit::sortRussian(keyed);
    std::vector<std::string> items;
    for (const auto& entry : keyed) {
        // Characters 80 and 81 of the key are the code; the first 80 are the padded name.
        items.push_back(entry.substr(80, 2) + " " + entry.substr(0, 80));
    }
    return items;
}

}  // namespace

void chooseAdministration(FilterBoxes& boxes, int position) {
    selectAdministration(boxes, position);
    boxes.region = -1;
}

void chooseRegion(FilterBoxes& boxes, int position) {
    selectRegion(boxes, position);
    boxes.administration = -1;
}

void selectAdministration(FilterBoxes& boxes, int position) {
    boxes.administration = positionIn(position, administrationNames().size());
}

void selectRegion(FilterBoxes& boxes, int position) {
    boxes.region = positionIn(position, regionItems().size());
}

void clearAdministration(FilterBoxes& boxes) {
    boxes.administration = -1;
}

void clearRegion(FilterBoxes& boxes) {
    boxes.region = -1;
}

void setRegionOrder(FilterBoxes& boxes, bool byCode) {
    boxes.regionsByCode = byCode;
    // A position in the old order names a different region in the new one.
    boxes.region = -1;
}

const std::vector<std::string>& regionBoxItems(bool byCode) {
    // Each list is built on the first call and shared by every later call.
    static const std::vector<std::string> byCodeItems = regionsByCode();
    static const std::vector<std::string> byNameItems = regionsByName();
    return byCode ? byCodeItems : byNameItems;
}

std::string chosenAdministrationCode(const FilterBoxes& boxes) {
    if (positionIn(boxes.administration, administrationNames().size()) < 0) {
        return {};
    }
    // Position 0 gives "01" and position 14 gives "15".
    return toolkit::NumberToDigits(boxes.administration + 1, 2, 0);
}

std::string chosenRegionCode(const FilterBoxes& boxes) {
    const auto& items = regionBoxItems(boxes.regionsByCode);
    if (positionIn(boxes.region, items.size()) < 0) {
        return {};
    }
    // Items of both orders begin with the code.
    return items[static_cast<std::size_t>(boxes.region)].substr(0, 2);
}

}  // namespace partybook
