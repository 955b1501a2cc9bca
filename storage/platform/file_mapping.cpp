#include "storage/platform/file_mapping.h"

#include "storage/platform/mapped_copy.h"

// What FileMapping does alike on every system; mapping and unmapping are in
// file_mapping_posix.cpp and file_mapping_windows.cpp.
namespace storage::platform {

FileMapping::~FileMapping() {
    unmap();
}

bool FileMapping::copyOut(std::uint64_t offset, void* to, std::size_t length) const noexcept {
    return copyMapped(to, static_cast<const char*>(base_) + offset, length, base_, length_);
}

}  // namespace storage::platform
