#pragma once

#include <string>
#include <string_view>
#include <vector>

// Kinds of economic activity (ОКВЭД) for the list `CBokved`: 1849 items in classifier
// order, each the code left-aligned in a 10-character column followed by the name; the
// field OKVED holds the first 8 characters of an item. The list is kept as UTF-8 text, one
// item a line, in partybook/data/okved.txt, and built into the program (okved_text.h).
namespace partybook {

// The items of such a text, in Windows-1251: one per line ("\n" or "\r\n"); a line end
// after the last item opens no further item.
std::vector<std::string> parseOkvedItems(std::string_view utf8Text);

// The items of the list built into the program, parsed once.
const std::vector<std::string>& okvedItems();

}  // namespace partybook
