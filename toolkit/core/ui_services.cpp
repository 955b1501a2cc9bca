/*
 * Holds one process-wide pointer to the UiServices in use, starting at a console implementation;
 * setUi swaps it and returns the old one so a guard like ScopedUi can put it back.
 */
#include "toolkit/core/ui_services.h"

#include <iostream>

#include "storage/text/code_page.h"

namespace toolkit {

namespace {

// Without a window: messages go to the standard error stream in UTF-8, nothing is
// confirmed and no file is chosen.
class PlainUi : public UiServices {
  public:
    void showInfo(const std::string& text) override { print("", text); }
    void showError(const std::string& text) override { print("error: ", text); }
    bool confirm(const std::string& text) override {
        print("not confirmed: ", text);
        return false;
    }
    std::optional<std::string> chooseFile(const FileRequest&) override { return std::nullopt; }
    void beginBusy() override {}
    void endBusy() override {}
    void showProgress(const std::string&, int) override {}
    void endProgress() override {}
    // Always true, so a wait is never cut short here and lasts until the holder lets go.
    bool showWaiting(const std::string&) override { return true; }

  private:
    static void print(const char* prefix, const std::string& text) {
        std::cerr << prefix << storage::text::cp1251ToUtf8(text) << '\n';
    }
};

PlainUi plainUi;
UiServices* current = &plainUi;

}  // namespace

UiServices& ui() {
    return *current;
}

UiServices* setUi(UiServices* services) {
    UiServices* previous = current;
    // Null falls back to the plain object, so ui() never dereferences a null pointer.
    current = services != nullptr ? services : &plainUi;
    return previous;
}

}  // namespace toolkit
