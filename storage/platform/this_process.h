#pragma once

#include <cstdint>
#include <string>

// What the operating system tells about the running program. Paths are Windows-1251.
namespace storage::platform {

// The working folder, ending with a separator; empty when the system cannot tell.
std::string currentFolder();
// The folder of the program's executable file, without a separator at the end; empty when
// the system cannot tell.
std::string programFolder();
// The process's number, unique among the running processes of this machine.
std::uint64_t processId();

}  // namespace storage::platform
