#include "toolkit/core/user_decimal_separator.h"

// No registry of user settings here: the programs change nothing of the user's.
namespace toolkit {

bool switchUserDecimalSeparatorToPoint() {
    return false;
}

void restoreUserDecimalComma() {}

}  // namespace toolkit
