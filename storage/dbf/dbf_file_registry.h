#pragma once

#include <cstddef>

namespace storage {

class DbfDiskFile;

// The process-wide list of open engine files. At program end every file still listed is
// unlocked and closed, so that no lock outlives its work.
class DbfFileRegistry {
  public:
    static void add(DbfDiskFile* file);
    static void remove(DbfDiskFile* file);
    static std::size_t openCount();
    // Unlocks and closes every listed file (also run once at program end).
    static void closeAll() noexcept;
};

}  // namespace storage
