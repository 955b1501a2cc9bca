#pragma once

#include <functional>

// The user's regional decimal separator over one run of waterbook: the last step of the
// start-up makes it "." when it was "," (toolkit/core/user_decimal_separator.h), and the
// shutdown sets "," back when a start-up did so. The start-up runs again after each save in
// the settings dialog; that run finds the "." of the first and switches nothing, so the
// switch is remembered from the first run that made it, until the shutdown undoes it once.
namespace waterbook {

class UserSeparatorSwitch {
  public:
    // The two changes of the user's setting, as toolkit/core/user_decimal_separator.h makes
    // them: `toPoint` writes "." when the value is "," and tells whether it did.
    struct Setting {
        std::function<bool()> toPoint;
        std::function<void()> backToComma;
    };

    // The user's real setting.
    UserSeparatorSwitch();
    explicit UserSeparatorSwitch(Setting setting);

    // The last step of every start-up that ran to its end.
    void afterStartUp();
    // The shutdown: "," again when a start-up switched it and it was not put back yet.
    void atShutdown();

  private:
    Setting setting_;
    bool switched_ = false;
};

}  // namespace waterbook
