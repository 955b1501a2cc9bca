#pragma once

#include <functional>
#include <string>

namespace toolkit {

// The text of a main window's version box, read from the directory table apart from the
// main list: the table `path` is opened with tag `tag` in slot `slot`, `read(true)` makes
// the text with it selected (`read(false)` when it cannot be opened), the table is closed
// and the slot selected before is selected again. An engine error is shown, and the text
// is then `read(false)`.
std::string versionBoxText(int slot, const std::string& path, const std::string& tag,
                           const std::function<std::string(bool open)>& read);

}  // namespace toolkit
