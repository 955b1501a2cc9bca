#include "storage/platform/local_time.h"

namespace storage::platform {

std::tm localTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);  // the thread-safe form: other threads convert times too
    return local;
}

}  // namespace storage::platform
