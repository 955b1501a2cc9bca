#include "partybook/demo/synthetic_users.h"

#include <cstdint>
#include <string>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/identifier_checks.h"
#include "toolkit/core/cp1251.h"

namespace partybook::demo {
namespace {

class Random {
  public:
    std::uint32_t below(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }
    std::string digits(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += static_cast<char>('0' + below(10));
        }
        return text;
    }

  private:
    std::uint64_t state_ = 20121108;
};

// The last `free` digits of `stem` chosen so that `valid` holds (tried in order).
template <typename Check>
std::string completed(std::string stem, int free, Check valid) {
    const int limit = free == 1 ? 10 : 100;
    for (int tail = 0; tail < limit; ++tail) {
        std::string candidate = stem;
        for (int i = free - 1, rest = tail; i >= 0; --i, rest /= 10) {
            candidate += static_cast<char>('0' + (rest % 10));
        }
        if (valid(candidate)) {
            return candidate;
        }
    }
    return stem + std::string(static_cast<std::size_t>(free), '0');
}

// Turns the last digit into another one, which breaks any of the checks.
std::string broken(std::string number) {
    number.back() = number.back() == '9' ? '0' : static_cast<char>(number.back() + 1);
    return number;
}

WaterUser makeUser(Random& random, std::size_t index) {
    static const std::string kinds[] = {toolkit::cp1251("ЮЛ"), toolkit::cp1251("ИП"),
                                        toolkit::cp1251("ФЛ")};
    static const char* const forms[] = {"ООО", "АО", "МУП", "ЗАО", "ИП", "СНТ"};
    static const char* const words[] = {"Водоканал", "Мелиоратор", "Рыбхоз",      "Гидрострой",
                                        "Теплосеть", "Агрофирма",  "Речной порт", "Карьер"};
    WaterUser user;
    const std::string& kind = kinds[random.below(3)];
    const bool legal = &kind == &kinds[0];
    const auto& region =
        regionItems()[random.below(static_cast<std::uint32_t>(regionItems().size()))];
    const auto& office =
        officeItems()[random.below(static_cast<std::uint32_t>(officeItems().size()))];
    user.TIP = kind;
    user.INN = completed(region.substr(0, 2) + random.digits(legal ? 7 : 8), legal ? 1 : 2,
                         [&](const std::string& inn) { return innValid(inn, kind); });
    user.NAME = toolkit::cp1251(std::string(forms[random.below(6)]) + " \"" +
                                words[random.below(8)] + " " + std::to_string(index) + "\"");
    user.OKPO = completed(random.digits(7), 1, okpoValid);
    user.OKPF = legalFormItems()[random.below(40)].substr(0, 2);
    user.OKFS = ownershipFormItems()[random.below(33)].substr(0, 2);
    user.OKVED = "01.11.1";
    user.OGRN = completed(random.digits(legal ? 12 : 14), 1, ogrnValid);
    user.UADR = toolkit::cp1251("г. Город, ул. Речная, д. ") + std::to_string(index % 200);
    user.FADR = user.UADR;
    user.BVU = office.substr(0, 4);
    user.SOTR = toolkit::cp1251("Иванов");
    user.DAT = "20121108";
    const std::uint32_t fault = random.below(60);
    if (fault == 0) {
        user.INN = broken(user.INN);
        user.ERR += toolkit::cp1251("И");
    } else if (fault == 1) {
        user.OKPO = broken(user.OKPO);
        user.ERR += toolkit::cp1251("О");
    } else if (fault == 2) {
        user.OGRN = broken(user.OGRN);
        user.ERR += toolkit::cp1251("Г");
    }
    return user;
}

}  // namespace

std::vector<WaterUser> syntheticUsers(std::size_t count) {
    Random random;
    std::vector<WaterUser> users;
    users.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 40 == 39) {
            WaterUser again = users.back();
            again.BVU = again.BVU == "1203" ? "1204" : "1203";
            users.push_back(again);
        } else {
            users.push_back(makeUser(random, i));
        }
    }
    WaterUser version;
    version.INN = std::string(kVersionInn);
    version.NAME = toolkit::cp1251("1.02 от 08.11.2012 (пример)");
    users.push_back(version);
    return users;
}

}  // namespace partybook::demo
