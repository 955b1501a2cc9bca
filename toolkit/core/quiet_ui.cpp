/*
 * Each overridden message or question only raises the counter; questions answer No and file
 * choices come back empty, as if cancelled.
 */
#include "toolkit/core/quiet_ui.h"

namespace toolkit {

void QuietUi::showInfo(const std::string&) {
    ++messages_;
}

void QuietUi::showError(const std::string&) {
    ++messages_;
}

bool QuietUi::confirm(const std::string&) {
    ++messages_;
    return false;
}

std::optional<std::string> QuietUi::chooseFile(const FileRequest&) {
    ++messages_;
    return std::nullopt;
}

}  // namespace toolkit
