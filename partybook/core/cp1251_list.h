#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "toolkit/core/cp1251.h"

namespace partybook {

// A list of the program's own texts written as UTF-8 literals, in Windows-1251.
inline std::vector<std::string> cp1251List(std::initializer_list<const char*> utf8Items) {
    std::vector<std::string> items;
    items.reserve(utf8Items.size());
    for (const char* item : utf8Items) {
        items.push_back(toolkit::cp1251(item));
    }
    return items;
}

}  // namespace partybook
