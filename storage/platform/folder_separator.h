#pragma once

#include <string>

// The separator the operating system's own paths use. The engine reads '/' and '\' alike in
// every path (file_path.h); where it joins a folder and a name itself, it writes this one,
// so that its paths and messages look as the system's own: "C:\DATA\SVOGVR.DBF".
namespace storage::platform {

// '\' on Windows, '/' elsewhere.
char folderSeparator();

// `folder` ready to have a file name appended: as it is when empty (the working folder) or
// ending with '/' or '\', otherwise with folderSeparator() added.
std::string asFolderPrefix(std::string folder);

}  // namespace storage::platform
