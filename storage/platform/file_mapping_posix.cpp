#include "storage/platform/file_mapping.h"

#include <sys/mman.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <cstdint>

namespace storage::platform {

namespace {

// File systems whose mapped pages are the pages every reader and writer of the file
// uses. Anything else (NFS, SMB, FUSE, 9p, ...) is read at offsets instead.
bool onLocalFileSystem(int fd) {
#ifdef __linux__
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) {
        return false;
    }
    switch (static_cast<std::uint32_t>(info.f_type)) {
        case 0xEF53u:      // ext2, ext3, ext4
        case 0x58465342u:  // xfs
        case 0x9123683Eu:  // btrfs
        case 0x01021994u:  // tmpfs
        case 0x794C7630u:  // overlayfs
        case 0xF2F52010u:  // f2fs
        case 0x2FC12FC1u:  // zfs
        case 0xCA451A4Eu:  // bcachefs
            return true;
        default:
            return false;
    }
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

bool FileMapping::map(const OsFile& file, std::uint64_t length) {
    if (base_ != nullptr && length == length_) {
        return true;
    }
    if (length == 0 || length > SIZE_MAX || !file.isOpen() ||
        (base_ == nullptr && !onLocalFileSystem(file.fd_))) {
        unmap();
        return false;
    }
#ifdef __linux__
    if (base_ != nullptr) {
        // grows (or shrinks) the view, keeping the pages already mapped
        void* moved = ::mremap(base_, length_, length, MREMAP_MAYMOVE);
        if (moved != MAP_FAILED) {
            base_ = moved;
            length_ = length;
            return true;
        }
    }
#endif
    unmap();
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file.fd_, 0);
    if (base == MAP_FAILED) {
        return false;
    }
    base_ = base;
    length_ = length;
    return true;
}

void FileMapping::unmap() noexcept {
    if (base_ != nullptr) {
        ::munmap(base_, length_);
        base_ = nullptr;
        length_ = 0;
    }
}

}  // namespace storage::platform
