#include "toolkit/core/quiet_ui.h"

namespace toolkit {

QuietUi::QuietUi() : previous_(&ui()) {
    setUi(this);
}

QuietUi::~QuietUi() {
    setUi(previous_);
}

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

void QuietUi::beginBusy() {
    previous_->beginBusy();
}

void QuietUi::endBusy() {
    previous_->endBusy();
}

void QuietUi::showProgress(const std::string& stage, int percent) {
    previous_->showProgress(stage, percent);
}

void QuietUi::endProgress() {
    previous_->endProgress();
}

bool QuietUi::showWaiting(const std::string& text) {
    return previous_->showWaiting(text);
}

}  // namespace toolkit
