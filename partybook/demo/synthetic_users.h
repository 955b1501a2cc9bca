#pragma once

#include <cstddef>
#include <vector>

#include "partybook/core/water_user.h"

namespace partybook::demo {

// Made-up water users for benchmarks and demonstrations: every office and region, legal
// entities, sole traders and persons, about one in twenty with a bad INN, OKPO or OGRN
// (marked in ERR as the import marks them), every 40th INN entered a second time in
// another office, and the version record last. The same count gives the same records.
std::vector<WaterUser> syntheticUsers(std::size_t count);

}  // namespace partybook::demo
