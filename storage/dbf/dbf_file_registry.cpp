/*
 * Keeps the process-wide list of open engine files behind one mutex in a function-local static,
 * built on first use; its destructor closes any files still listed when the program ends.
 */
#include "storage/dbf/dbf_file_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "storage/dbf/dbf_disk_file.h"

namespace storage {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<DbfDiskFile*> files;
    ~Registry() { DbfFileRegistry::closeAll(); }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void DbfFileRegistry::add(DbfDiskFile* file) {
    std::lock_guard guard(registry().mutex);
    registry().files.push_back(file);
}

void DbfFileRegistry::remove(DbfDiskFile* file) {
    std::lock_guard guard(registry().mutex);
    auto& files = registry().files;
    // Erases every copy of the pointer; a file not listed leaves the list as it was.
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

std::size_t DbfFileRegistry::openCount() {
    std::lock_guard guard(registry().mutex);
    return registry().files.size();
}

void DbfFileRegistry::closeAll() noexcept {
    std::vector<DbfDiskFile*> files;
    {
        std::lock_guard guard(registry().mutex);
        // The list is copied and the lock released before closing, because each close takes its
        // file off the list, which needs this lock and changes the vector.
        files = registry().files;
    }
    for (DbfDiskFile* file : files) {
        file->closeFile();  // unlocks and leaves the registry
    }
}

}  // namespace storage
