/*
 * Counts each information and error message, then passes it on to the previous services unchanged.
 */
#include "toolkit/core/counting_ui.h"

namespace toolkit {

void CountingUi::showInfo(const std::string& text) {
    ++messages_;
    previous().showInfo(text);
}

void CountingUi::showError(const std::string& text) {
    ++messages_;
    previous().showError(text);
}

}  // namespace toolkit
