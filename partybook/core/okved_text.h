#pragma once

#include <string_view>

namespace partybook {

// The bytes of partybook/data/okved.txt as built into the program. The definition is
// generated from the file at build time by partybook/data/okved.cmake (library
// `partybook_okved`).
std::string_view okvedText();

}  // namespace partybook
