#pragma once

#include "toolkit/core/ui_services.h"

namespace toolkit {

// UI services installed for the time of one piece of work, passing every call to the
// services installed before: a guard that changes some calls overrides just those.
class ForwardingUi : public UiServices {
  public:
    ForwardingUi();
    ~ForwardingUi() override;
    ForwardingUi(const ForwardingUi&) = delete;
    ForwardingUi& operator=(const ForwardingUi&) = delete;

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beginBusy() override;
    void endBusy() override;
    void showProgress(const std::string& stage, int percent) override;
    void endProgress() override;
    bool showWaiting(const std::string& text) override;

  protected:
    UiServices& previous() const { return *previous_; }

  private:
    UiServices* previous_;
};

}  // namespace toolkit
