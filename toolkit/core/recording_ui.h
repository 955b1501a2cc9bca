#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/ui_services.h"

// The UI services of tests: every message is kept with its kind, confirmations and file
// choices are answered from a script. A question the script has no answer for is a fault
// of the test: it is reported through the failure handler (by default: print and abort),
// then answered No / cancelled.
namespace toolkit {

enum class MessageKind { Info, Error, Confirmation };

struct RecordedMessage {
    MessageKind kind;
    std::string text;  // Windows-1251, as the logic passed it

    bool operator==(const RecordedMessage&) const = default;
};

// "info: text" with the text in UTF-8, for failure messages of tests.
std::ostream& operator<<(std::ostream& out, const RecordedMessage& message);

struct ProgressReport {
    std::string stage;
    int percent;
};

class RecordingUi : public UiServices {
  public:
    using FailureHandler = std::function<void(const std::string& utf8Message)>;
    // The answer to the `call`-th report of a wait (counted from 0, since the start or clear()):
    // false stops the waiting. It may also change what is waited for (release a lock).
    using WaitingAnswer = std::function<bool(std::size_t call, const std::string& text)>;

    RecordingUi();
    explicit RecordingUi(FailureHandler onFailure);

    // The script: answers given in the order the questions will come.
    void answerConfirmation(bool yes) { confirmations_.push_back(yes); }
    void answerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    std::size_t unusedAnswers() const { return confirmations_.size() + files_.size(); }
    // Without an answer set, every wait goes on.
    void answerWaiting(WaitingAnswer answer) { waitingAnswer_ = std::move(answer); }

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ProgressReport>& progress() const { return progress_; }
    const std::vector<std::string>& waits() const { return waits_; }  // the texts, in order
    int busyDepth() const { return busyDepth_; }
    int busyCount() const { return busyCount_; }  // how many times the busy cursor came on
    void clear();

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beginBusy() override;
    void endBusy() override;
    void showProgress(const std::string& stage, int percent) override;
    void endProgress() override {}
    bool showWaiting(const std::string& text) override;

  private:
    FailureHandler onFailure_;
    WaitingAnswer waitingAnswer_;
    std::vector<std::string> waits_;
    std::deque<bool> confirmations_;
    std::deque<std::optional<std::string>> files_;
    std::vector<RecordedMessage> messages_;
    std::vector<FileRequest> fileRequests_;
    std::vector<ProgressReport> progress_;
    int busyDepth_ = 0;
    int busyCount_ = 0;
};

}  // namespace toolkit
