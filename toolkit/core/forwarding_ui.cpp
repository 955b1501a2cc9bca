/*
 * Installs itself as the current UI services for its lifetime and forwards each of its calls to
 * the services that were current before, putting them back on destruction. Derived classes
 * override only what they change.
 */
#include "toolkit/core/forwarding_ui.h"

namespace toolkit {

// The previous services are captured before setUi, so forwarding never loops back to this object.
// Nested guards must end in reverse order of creation, or a stale object is restored.
ForwardingUi::ForwardingUi() : previous_(&ui()) {
    setUi(this);
}

ForwardingUi::~ForwardingUi() {
    setUi(previous_);
}

void ForwardingUi::showInfo(const std::string& text) {
    previous_->showInfo(text);
}

void ForwardingUi::showError(const std::string& text) {
    previous_->showError(text);
}

bool ForwardingUi::confirm(const std::string& text) {
    return previous_->confirm(text);
}

std::optional<std::string> ForwardingUi::chooseFile(const FileRequest& request) {
    return previous_->chooseFile(request);
}

void ForwardingUi::beginBusy() {
    previous_->beginBusy();
}

void ForwardingUi::endBusy() {
    previous_->endBusy();
}

void ForwardingUi::showProgress(const std::string& stage, int percent) {
    previous_->showProgress(stage, percent);
}

void ForwardingUi::endProgress() {
    previous_->endProgress();
}

bool ForwardingUi::showWaiting(const std::string& text) {
    return previous_->showWaiting(text);
}

}  // namespace toolkit
