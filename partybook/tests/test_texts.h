#pragma once

#include <string>
#include <string_view>

#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook::testing {

// Windows-1251 bytes of a UTF-8 literal, and back for readable failure messages.
inline std::string w(std::string_view utf8) {
    return toolkit::cp1251(utf8);
}
inline std::string u(std::string_view cp1251) {
    return storage::text::cp1251ToUtf8(cp1251);
}

}  // namespace partybook::testing
