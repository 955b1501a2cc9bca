/*
 * Passes the trimmed text to the UI's information box and reports success.
 */
#include "toolkit/core/show_info.h"

#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

bool ShowInfo(std::string_view text) {
    ui().showInfo(TrimText(text));
    return true;
}

}  // namespace toolkit
