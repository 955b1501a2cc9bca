#pragma once

#include <cstddef>
#include <vector>

#include "partybook/core/water_user.h"

namespace partybook::demo {

// Made-up water users for benchmarks and demonstrations, shaped like real ones: every office
// and region; organisations (half of them: a form such as ООО or АО before the name, its
// legal-form code, a 10-digit INN, 8-digit OKPO, 13-digit OGRN, kind ЮЛ), sole traders ("ИП"
// and the surname with initials, 12-digit INN, 10-digit OKPO, 15-digit OGRN, kind ИП) and
// persons (full name, 12-digit INN, no OKPO or OGRN, kind ФЛ); about one in twenty with a
// bad INN, OKPO or OGRN (marked in ERR as the import marks them); every 40th record an
// earlier water user entered a second time in another administration's office, never one
// of the first 100 rows in INN order; and the version record last. The same count gives
// the same records.
std::vector<WaterUser> syntheticUsers(std::size_t count);

}  // namespace partybook::demo
