#pragma once

#include <ctime>

namespace storage::platform {

// The calendar time of `moment` in the machine's time zone.
std::tm localTime(std::time_t moment);

}  // namespace storage::platform
