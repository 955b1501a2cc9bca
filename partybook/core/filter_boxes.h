#pragma once

#include <string>
#include <vector>

// The two filters of the main list: the administration box `CBB` and the region box `CBR`
// with its order switch `CBRsort`. At most one of the two boxes has a choice after the
// user picks in either: choosing in one clears the other.
namespace partybook {

struct FilterBoxes {
    int administration = -1;    // position in CBB, -1 for none
    int region = -1;            // position in CBR in its current order, -1 for none
    bool regionsByCode = true;  // CBRsort: the region box sorted by code, else by name
};

// The user picks an administration (clears the region) or a region (clears the
// administration); the "X" buttons beside the boxes clear one of them.
void chooseAdministration(FilterBoxes& boxes, int position);
void chooseRegion(FilterBoxes& boxes, int position);
void clearAdministration(FilterBoxes& boxes);
void clearRegion(FilterBoxes& boxes);

// The start-up sets a box from the settings or the command line: the other box keeps its
// state. A position outside the box selects nothing.
void selectAdministration(FilterBoxes& boxes, int position);
void selectRegion(FilterBoxes& boxes, int position);

// CBRsort clicked: the region box is rebuilt in the other order and no item stays chosen.
void setRegionOrder(FilterBoxes& boxes, bool byCode);

// The items of the region box in the given order. By code: "NN name". By name: "NN " and
// the name padded to 80 characters, sorted by the name and then the code.
const std::vector<std::string>& regionBoxItems(bool byCode);

// The administration code of the chosen administration (position + 1 in two digits), or
// empty when none is chosen.
std::string chosenAdministrationCode(const FilterBoxes& boxes);

// The 2-digit code of the chosen region, or empty when none is chosen.
std::string chosenRegionCode(const FilterBoxes& boxes);

}  // namespace partybook
