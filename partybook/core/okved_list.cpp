/*
 * Splits UTF-8 text at line ends and converts each line to Windows-1251 as one item.
 */
#include "partybook/core/okved_list.h"

#include "toolkit/core/cp1251.h"

namespace partybook {

std::vector<std::string> parseOkvedItems(std::string_view utf8Text) {
    std::vector<std::string> items;
    while (!utf8Text.empty()) {
        const auto end = utf8Text.find('\n');
        std::string_view line = utf8Text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        items.push_back(toolkit::cp1251(line));
        // A final "\n" leaves the view empty, so no empty last item is added; blank lines in
        // between still give empty items.
        utf8Text = end == std::string_view::npos ? std::string_view{} : utf8Text.substr(end + 1);
    }
    return items;
}

}  // namespace partybook
