#include "toolkit/core/user_decimal_separator.h"

// No registry of user settings here: the programs change nothing of the user's.
namespace toolkit {

bool SwitchUserDecimalSeparatorToPoint() {
    return false;
}

void RestoreUserDecimalComma() {}

}  // namespace toolkit
