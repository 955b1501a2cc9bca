#pragma once

#include <optional>

// Stand-ins for characters that Windows Cyrillic (1251) lacks but that texts from the
// operating system, Qt and the spreadsheet and database drivers often hold: the other
// hyphens, dashes and minus signs, apostrophes and primes, the narrow and typographic spaces,
// and a few signs. A text turned into Windows-1251 keeps a close character (the non-breaking
// hyphen to -, the minus sign to -, the modifier apostrophe to ', the narrow no-break space
// to the no-break space) instead of "?". Every stand-in is a character code page 1251 has.
namespace storage::text {

// The stand-in for `codePoint`, or nothing when there is no sensible one (the text then
// keeps "?"). Only asked about characters without an equivalent in code page 1251.
std::optional<char32_t> windowsStandIn(char32_t codePoint);

}  // namespace storage::text
