/*
 * Remembers whether any start-up switched the user's decimal separator to ".", so that the
 * shutdown puts "," back once.
 */
#include "waterbook/core/user_separator_switch.h"

#include <utility>

#include "toolkit/core/user_decimal_separator.h"

namespace waterbook {

UserSeparatorSwitch::UserSeparatorSwitch()
    : UserSeparatorSwitch(
          Setting{toolkit::switchUserDecimalSeparatorToPoint, toolkit::restoreUserDecimalComma}) {}

UserSeparatorSwitch::UserSeparatorSwitch(Setting setting) : setting_(std::move(setting)) {}

void UserSeparatorSwitch::afterStartUp() {
    // A later start-up whose toPoint changes nothing leaves an earlier true in place.
    if (setting_.toPoint()) {
        switched_ = true;
    }
}

void UserSeparatorSwitch::atShutdown() {
    if (switched_) {
        // Cleared first, so a second shutdown call does nothing.
        switched_ = false;
        setting_.backToComma();
    }
}

}  // namespace waterbook
