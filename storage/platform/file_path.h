#pragma once

#include <string>
#include <string_view>

// The parts of a file path, as the engine names its files: "C:\DATA\SVOGVR.DBF" and
// "/srv/data/SVOGVR.DBF" both have the folder ".../", the file name "SVOGVR.DBF", the stem
// "SVOGVR" and the extension ".DBF". Both '/' and '\' end a folder (paths written on the
// offices' original platform use the second). The extension starts at the last dot of the
// file name, never at a dot in a folder's name; a name without a dot has none.
namespace storage::platform {

// Up to and with the last separator; empty when the path names no folder.
std::string folderOf(std::string_view path);
// What follows the last separator.
std::string fileNameOf(std::string_view path);
// The file name up to its extension.
std::string stemOf(std::string_view path);
// The extension with its dot (".DBF"); empty when the file name has no dot.
std::string extensionOf(std::string_view path);
bool hasExtension(std::string_view path);
// Whether the extension is `extension` (with its dot), whatever the letter case.
bool extensionIs(std::string_view path, std::string_view extension);
// The path with its extension, if any, replaced by `extension` (with its dot).
std::string withExtension(std::string_view path, std::string_view extension);
// The path as given when it has an extension, otherwise with `extension` added.
std::string withDefaultExtension(std::string_view path, std::string_view extension);

}  // namespace storage::platform
