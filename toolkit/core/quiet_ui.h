#pragma once

#include <cstddef>

#include "toolkit/core/forwarding_ui.h"

namespace toolkit {

// Work the user did not ask for (a list read again because another program changed its
// table) shows no box: while the guard lives, messages are counted instead of shown and
// questions are answered No; the busy cursor, progress and the wait for another workstation's
// lock go to the services installed before (a window that waits shows why).
class QuietUi : public ForwardingUi {
  public:
    // How many messages the work wanted to show.
    std::size_t messages() const { return messages_; }

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;

  private:
    std::size_t messages_ = 0;
};

}  // namespace toolkit
