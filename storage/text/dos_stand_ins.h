#pragma once

#include <optional>

// Stand-ins for the Windows Cyrillic (1251) characters that DOS Cyrillic (866) lacks: the
// typographic quotes, dashes and signs of company names, and the letters of the other
// Cyrillic alphabets. A text stored in DOS Cyrillic keeps a close character (« » to ", – to
// -, Ѓ to Г) instead of "?". Every stand-in is a character DOS Cyrillic has.
namespace storage::text {

// The stand-in for `codePoint`, or nothing when there is no sensible one (the text then
// keeps "?"). Only asked about characters without an equivalent in DOS Cyrillic.
std::optional<char32_t> dosStandIn(char32_t codePoint);

}  // namespace storage::text
