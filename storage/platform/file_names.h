#pragma once

#include <optional>
#include <string>

// File names of the shared folder. Paths are Windows-1251 in memory and UTF-8 at the
// operating system. Names are matched without regard to letter case (Latin and Cyrillic),
// as on the offices' original file servers: "ИНН.xls" finds "инн.XLS". Every open,
// existence test, rename and delete of the system goes through this lookup; new files
// are created with the name as given.
namespace storage::platform {

// The existing file or folder whose path matches `path` (Windows-1251) component by
// component without regard to case, as a Windows-1251 path spelled as on disk; nothing
// when none exists. An exact match is preferred over a case-insensitive one.
std::optional<std::string> findExisting(const std::string& path);

// The path to hand to the operating system: the existing entry's real name when there is
// one (see findExisting), otherwise `path` itself (its folder resolved case-insensitively
// when that folder exists), converted to UTF-8.
std::string osPath(const std::string& path);

bool exists(const std::string& path);

}  // namespace storage::platform
