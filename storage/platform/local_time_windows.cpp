#include "storage/platform/local_time.h"

namespace storage::platform {

std::tm localTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);  // the C runtime's thread-safe form
    return local;
}

}  // namespace storage::platform
