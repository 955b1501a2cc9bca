#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/platform/os_file.h"

// A read-only view of the first bytes of an open file, shared with the operating system's
// cache of that file: a write by any process (through its own descriptor) is visible in
// the view at once, as it is to a read at an offset. Reading a record out of the view is
// a memory copy instead of a system call.
//
//        OsFile (pread / pwrite)        other processes (pwrite)
//               \                         /
//                v                       v
//             [ system cache of the file's pages ]
//                         ^
//                         |  read-only shared mapping
//                  FileMapping::copyOut
//
// The view never outlives the caller's knowledge of the file's size: the caller reads
// only below the size it saw last. A program that cuts the file shorter in the meantime
// takes pages from under the view; copyOut then reports false instead of letting the
// process die of the access (see mapped_copy.h), and the caller reads the file instead.
// Of the page that holds the new end of the file, the bytes past the end read as zeros.
//
// Views are made only on local file systems: on network file systems the cache may hold
// pages another machine has rewritten, where a read at an offset would ask the server.
//
// This file is the POSIX implementation (mmap). On Windows the same interface is
// CreateFileMapping + MapViewOfFile; there a mapped file cannot be cut shorter at all.
namespace storage::platform {

class FileMapping {
  public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Makes the view cover bytes [0, length) of `file`, keeping what is mapped already
    // when it can grow in place. False (nothing mapped) when the system refuses, when
    // `length` is 0, or when the file lies on a file system not known to be local.
    bool map(const OsFile& file, std::uint64_t length);
    void unmap() noexcept;
    // The bytes covered; 0 when nothing is mapped.
    std::uint64_t length() const { return length_; }

    // Copies [offset, offset + length) of the view into `to` (the range must lie inside
    // length()). False when the pages are gone because the file was cut shorter.
    bool copyOut(std::uint64_t offset, void* to, std::size_t length) const noexcept;

  private:
    void* base_ = nullptr;
    std::uint64_t length_ = 0;
};

}  // namespace storage::platform
