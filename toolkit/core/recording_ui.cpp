/*
 * RecordingUi logs each call in its vectors and takes answers from the front of its script queues;
 * a question that meets an empty queue is still recorded, then goes to onFailure_ and gets No or
 * no file.
 */
#include "toolkit/core/recording_ui.h"

#include <cstdlib>
#include <iostream>

#include "storage/text/code_page.h"

namespace toolkit {

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message) {
    // Indexed by MessageKind, so these names follow the enum's order: Info, Error, Confirmation.
    static constexpr const char* kNames[] = {"info", "error", "confirmation"};
    return out << kNames[static_cast<int>(message.kind)] << ": "
               << storage::text::cp1251ToUtf8(message.text);
}

RecordingUi::RecordingUi()
    : RecordingUi([](const std::string& message) {
          // std::endl flushes the message before abort ends the process.
          std::cerr << "RecordingUi: " << message << std::endl;
          std::abort();
      }) {}

RecordingUi::RecordingUi(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

// The scripted answers, the waiting answer and busyDepth_ are kept, so a clear() between steps
// keeps the script and any open busy cursor.
void RecordingUi::clear() {
    messages_.clear();
    fileRequests_.clear();
    progress_.clear();
    waits_.clear();
    busyCount_ = 0;
}

void RecordingUi::showInfo(const std::string& text) {
    messages_.push_back({MessageKind::Info, text});
}

void RecordingUi::showError(const std::string& text) {
    messages_.push_back({MessageKind::Error, text});
}

bool RecordingUi::confirm(const std::string& text) {
    messages_.push_back({MessageKind::Confirmation, text});
    if (confirmations_.empty()) {
        onFailure_("no scripted answer for the confirmation \"" +
                   storage::text::cp1251ToUtf8(text) + "\"");
        return false;
    }
    const bool yes = confirmations_.front();
    confirmations_.pop_front();
    return yes;
}

std::optional<std::string> RecordingUi::chooseFile(const FileRequest& request) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        onFailure_("no scripted answer for the file chooser in \"" +
                   storage::text::cp1251ToUtf8(request.initialFolder) + "\"");
        return std::nullopt;
    }
    // A scripted nullopt comes back as a cancelled choice.
    std::optional<std::string> chosen = std::move(files_.front());
    files_.pop_front();
    return chosen;
}

void RecordingUi::beginBusy() {
    ++busyDepth_;
    ++busyCount_;
}

void RecordingUi::endBusy() {
    // An unmatched endBusy is reported and leaves the depth at 0 rather than going negative.
    if (busyDepth_ == 0) {
        onFailure_("the busy cursor was ended more often than begun");
        return;
    }
    --busyDepth_;
}

void RecordingUi::showProgress(const std::string& stage, int percent) {
    progress_.push_back({stage, percent});
}

bool RecordingUi::showWaiting(const std::string& text) {
    // The call number is the count of earlier waits, so the first report since clear() is 0; with
    // no answer set, the wait always goes on.
    const std::size_t call = waits_.size();
    waits_.push_back(text);
    return !waitingAnswer_ || waitingAnswer_(call, text);
}

}  // namespace toolkit
