#include "temp_folder.h"

#include <atomic>
#include <random>
#include <stdexcept>
#include <system_error>

#include "storage/platform/this_process.h"

namespace storagetest {

namespace {

// Process number and counter keep the names of the running tests apart; the random part
// steps over the leftovers of an earlier process that had the same number.
std::string freshName(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    static std::random_device random;
    return prefix + "-" + std::to_string(storage::platform::processId()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random());
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
    const std::filesystem::path root = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = root / freshName(prefix);
        if (std::filesystem::create_directory(candidate)) {  // false when the name is taken
            folder_ = candidate;
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + root.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return (folder_ / name).string();
}

}  // namespace storagetest
