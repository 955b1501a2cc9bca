#pragma once

#include <string>
#include <string_view>

// Letter case of Windows-1251 texts, Latin and Cyrillic letters alike (Ё/ё, Ґ/ґ, Ў/ў and
// the other Cyrillic letters of the code page included), as the file systems of the
// offices compare names. Other bytes are left as they are.
namespace storage::text {

char lowerCaseLetter(char c);
std::string lowerCase(std::string_view text);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace storage::text
