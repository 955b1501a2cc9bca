/*
 * Parses the built-in classifier text once, on first call, and keeps it.
 */
#include "partybook/core/okved_list.h"
#include "partybook/core/okved_text.h"

namespace partybook {

const std::vector<std::string>& okvedItems() {
    static const std::vector<std::string> items = parseOkvedItems(okvedText());
    return items;
}

}  // namespace partybook
