#pragma once

#include <cstddef>

#include "toolkit/core/forwarding_ui.h"

namespace toolkit {

// Work whose outcome the user is told (the settings dialog's "Переиндексация завершена")
// must not be called done after it showed a message: while the guard lives, everything goes
// to the services installed before, and the messages are counted.
class CountingUi : public ForwardingUi {
  public:
    // How many messages (information and errors) the work showed.
    std::size_t messages() const { return messages_; }

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;

  private:
    std::size_t messages_ = 0;
};

}  // namespace toolkit
