#pragma once

#include <cstddef>

// A memory copy out of a file mapping that survives the file being cut shorter.
//
// Touching a mapped page that lies wholly past the end of its file raises SIGBUS, whose
// default action ends the process. While copyMapped runs, a handler of this file turns a
// SIGBUS at an address inside [regionStart, regionStart + regionLength) into a jump back
// into copyMapped, which then returns false. A SIGBUS anywhere else (or at any other
// time) goes to the disposition that was in place before, as if this handler did not
// exist. The handler is installed on first use and stays for the life of the process.
//
// On Windows the same interface is a __try / __except around the copy for
// EXCEPTION_IN_PAGE_ERROR.
namespace storage::platform {

// Copies `length` bytes from `from` (inside the mapped region) to `to`; false when a page
// of the region was gone (the contents of `to` are then undefined).
bool copyMapped(void* to, const void* from, std::size_t length, const void* regionStart,
                std::size_t regionLength) noexcept;

}  // namespace storage::platform
