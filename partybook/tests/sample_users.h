#pragma once

#include <string>
#include <vector>

#include "partybook/core/water_user.h"
#include "partybook/tests/test_texts.h"

namespace partybook::testing {

// A water user with the fields the main list looks at; texts given in UTF-8.
inline WaterUser sampleUser(const char* inn, const char* name, const char* bvu,
                            const char* err = "") {
    WaterUser user;
    user.INN = inn;
    user.NAME = w(name);
    user.BVU = bvu;
    user.ERR = w(err);
    user.TIP = std::string_view(inn).size() <= 10 ? w("ЮЛ") : w("ФЛ");
    user.UADR = w("г. Москва, ул. Тверская, 1");
    return user;
}

}  // namespace partybook::testing
