/*
 * Generates a repeatable list of made-up water users. A fixed-seed generator drives makeUser for
 * each record, and completed fills in the last digits until the identifier checks pass. A second
 * pass overwrites every 40th record with a copy of an earlier user moved to another
 * administration. Each call starts a new Random with the same seed, so the list depends only on
 * count.
 */
#include "partybook/demo/synthetic_users.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/identifier_checks.h"
#include "toolkit/core/cp1251.h"

namespace partybook::demo {
namespace {

// The first rows of the list in INN order, which hold no INN twice.
constexpr std::size_t kRowsWithoutRepeats = 100;

// A 64-bit linear congruential generator. below takes the state's upper bits (shift by 33) modulo
// bound, so bound must be nonzero.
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
    template <typename Item, std::size_t N>
    const Item& pick(const Item (&items)[N]) {
        return items[below(static_cast<std::uint32_t>(N))];
    }

  private:
    std::uint64_t state_ = 20121108;
};

// The last `free` digits of `stem` chosen so that `valid` holds (tried in order).
template <typename Check>
std::string completed(std::string stem, int free, Check valid) {
    // One free digit gives 10 candidates and two give 100. The tail is written most significant
    // digit first with leading zeros, so free 2 and tail 7 append "07". When no candidate passes,
    // zeros are appended.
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
    // A nine wraps to zero, so the result stays a digit: "...48" becomes "...49" and "...59"
    // becomes "...50".
    number.back() = number.back() == '9' ? '0' : static_cast<char>(number.back() + 1);
    return number;
}

// An organisation's form as written before its name, and its legal-form code.
struct OrganisationForm {
    const char* form;
    const char* legalFormCode;
};

constexpr OrganisationForm kOrganisationForms[] = {{"ООО", "65"}, {"АО", "60"},  {"ОАО", "47"},
                                                   {"ЗАО", "67"}, {"МУП", "42"}, {"СНТ", "76"}};
constexpr const char* kOrganisationWords[] = {
    "Водоканал",   "Мелиоратор", "Рыбхоз",  "Гидрострой", "Теплосеть", "Агрофирма",
    "Речной порт", "Карьер",     "Энергия", "Родник",     "Исток",     "Прибрежное"};
constexpr const char* kPlaces[] = {"Заречье",  "Луговое", "Северный",  "Озёрный", "Кедровый",
                                   "Сосновка", "Ключи",   "Берёзовка", "Верхний", "Полевое"};

// Persons' names, in the male and the female form.
constexpr const char* kSurnames[][2] = {
    {"Иванов", "Иванова"},     {"Петров", "Петрова"},   {"Смирнов", "Смирнова"},
    {"Кузнецов", "Кузнецова"}, {"Соколов", "Соколова"}, {"Попов", "Попова"},
    {"Лебедев", "Лебедева"},   {"Козлов", "Козлова"},   {"Новиков", "Новикова"},
    {"Морозов", "Морозова"},   {"Волков", "Волкова"},   {"Зайцев", "Зайцева"}};
constexpr const char* kFirstNames[][6] = {
    {"Алексей", "Сергей", "Николай", "Андрей", "Михаил", "Владимир"},
    {"Анна", "Елена", "Ольга", "Татьяна", "Мария", "Наталья"}};
constexpr const char* kPatronymics[][6] = {
    {"Иванович", "Петрович", "Сергеевич", "Николаевич", "Андреевич", "Викторович"},
    {"Ивановна", "Петровна", "Сергеевна", "Николаевна", "Андреевна", "Викторовна"}};

// The name is still UTF-8 here; the whole NAME is converted to Windows-1251 only once it is
// assembled.
std::string initialOf(std::string_view utf8Name) {
    // Cyrillic capitals take two bytes in UTF-8.
    return std::string(utf8Name.substr(0, 2)) + ".";
}

enum class Kind { organisation, soleTrader, person };

WaterUser makeUser(Random& random, std::size_t index) {
    static const std::string kinds[] = {toolkit::cp1251("ЮЛ"), toolkit::cp1251("ИП"),
                                        toolkit::cp1251("ФЛ")};
    const std::uint32_t roll = random.below(4);  // half organisations
    // Rolls 0 and 1 give an organisation, 2 a sole trader and 3 a person.
    const Kind kind = roll < 2 ? Kind::organisation : roll == 2 ? Kind::soleTrader : Kind::person;
    const std::string& kindText = kinds[kind == Kind::organisation ? 0
                                        : kind == Kind::soleTrader ? 1
                                                                   : 2];
    const auto& region =
        regionItems()[random.below(static_cast<std::uint32_t>(regionItems().size()))];
    const auto& office =
        officeItems()[random.below(static_cast<std::uint32_t>(officeItems().size()))];
    WaterUser user;
    user.TIP = kindText;
    const bool organisation = kind == Kind::organisation;
    // The INN starts with the region item's first two characters. An organisation adds 7 random
    // digits and 1 completed digit (10 in all); the others add 8 and 2 (12 in all). The completed
    // digits are chosen so that innValid accepts the number for this kind.
    user.INN =
        completed(region.substr(0, 2) + random.digits(organisation ? 7 : 8), organisation ? 1 : 2,
                  [&](const std::string& inn) { return innValid(inn, kindText); });
    if (organisation) {
        const OrganisationForm& form = random.pick(kOrganisationForms);
        user.NAME =
            toolkit::cp1251(std::string(form.form) + " \"" + random.pick(kOrganisationWords) + " " +
                            random.pick(kPlaces) + "\"");
        user.OKPF = form.legalFormCode;
        // The index runs from 0 to 32, so ownershipFormItems must hold at least 33 items; only the
        // item's first two characters are kept.
        user.OKFS = ownershipFormItems()[random.below(33)].substr(0, 2);
        // OKPO is 7 random digits plus 1 completed digit (8). OGRN is "1", 11 random digits and 1
        // completed digit (13).
        user.OKPO = completed(random.digits(7), 1, okpoValid);
        user.OGRN = completed("1" + random.digits(11), 1, ogrnValid);
    } else {
        // female (0 or 1) picks the column of each name table, so the surname, first name and
        // patronymic agree.
        const int female = static_cast<int>(random.below(2));
        const std::string surname = random.pick(kSurnames)[female];
        const std::string name = kFirstNames[female][random.below(6)];
        const std::string patronymic = kPatronymics[female][random.below(6)];
        if (kind == Kind::soleTrader) {
            user.NAME =
                toolkit::cp1251("ИП " + surname + " " + initialOf(name) + initialOf(patronymic));
            user.OKPF = "91";
            user.OKFS = "16";
            // A sole trader gets 9 + 1 = 10 OKPO digits, and an OGRN of "3" plus 13 + 1 digits, 15
            // in all. A person keeps both empty.
            user.OKPO = completed(random.digits(9), 1, okpoValid);
            user.OGRN = completed("3" + random.digits(13), 1, ogrnValid);
        } else {
            user.NAME = toolkit::cp1251(surname + " " + name + " " + patronymic);
        }
    }
    user.OKVED = "01.11.1";
    // House numbers cycle from 1 to 200 by position: index 205 gives "д. 6".
    user.UADR = toolkit::cp1251("г. Город, ул. Речная, д. ") + std::to_string(index % 200 + 1);
    user.FADR = user.UADR;
    // The office item's first four characters give the administration code and the division code.
    user.BVU = office.substr(0, 4);
    user.SOTR = toolkit::cp1251("Иванов");
    user.DAT = "20121108";
    // Draws 0, 1 and 2 out of 60 spoil the INN, OKPO or OGRN and mark ERR. For a person, whose
    // OKPO and OGRN are empty, draws 1 and 2 spoil nothing.
    const std::uint32_t fault = random.below(60);
    if (fault == 0) {
        user.INN = broken(user.INN);
        user.ERR += toolkit::cp1251("И");
    } else if (fault == 1 && !user.OKPO.empty()) {
        user.OKPO = broken(user.OKPO);
        user.ERR += toolkit::cp1251("О");
    } else if (fault == 2 && !user.OGRN.empty()) {
        user.OGRN = broken(user.OGRN);
        user.ERR += toolkit::cp1251("Г");
    }
    return user;
}

// An office of another administration than `office`'s.
std::string officeElsewhere(Random& random, const std::string& office) {
    // Draws offices until the first two characters differ. It returns only if officeItems spans at
    // least two administrations.
    while (true) {
        const std::string other =
            officeItems()[random.below(static_cast<std::uint32_t>(officeItems().size()))].substr(0,
                                                                                                 4);
        if (other.substr(0, 2) != office.substr(0, 2)) {
            return other;
        }
    }
}

}  // namespace

std::vector<WaterUser> syntheticUsers(std::size_t count) {
    Random random;
    std::vector<WaterUser> users;
    // The extra place is for the version record appended at the end.
    users.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        users.push_back(makeUser(random, i));
    }
    // Every 40th record enters an earlier water user a second time, in an office of another
    // administration; water users whose INN comes among the first rows of the list in INN
    // order are not entered twice.
    constexpr std::size_t kRepeatEvery = 40;
    std::vector<std::string> inns;
    // The INNs of the rows about to be overwritten are left out, since those rows will not keep
    // their own INN.
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kRepeatEvery != kRepeatEvery - 1) {
            inns.push_back(users[i].INN);
        }
    }
    std::sort(inns.begin(), inns.end());
    // The 101st smallest INN becomes the threshold. With 100 or fewer INNs, "~" is used instead;
    // it sorts after every digit, so no INN reaches it and nothing is repeated. For example, count
    // 80 leaves 78 INNs, so records 39 and 79 keep their own users.
    const std::string lowestRepeatable =
        inns.size() > kRowsWithoutRepeats ? inns[kRowsWithoutRepeats] : std::string("~");
    for (std::size_t i = kRepeatEvery - 1; i < count; i += kRepeatEvery) {
        // Walks back over the 39 records from i-1 down to i-39 and copies the nearest one whose
        // INN is at or above the threshold. If none qualifies, record i stays as it was made.
        for (std::size_t earlier = i; earlier-- > i + 1 - kRepeatEvery;) {
            if (users[earlier].INN >= lowestRepeatable) {
                WaterUser again = users[earlier];
                again.BVU = officeElsewhere(random, again.BVU);
                again.SOTR = toolkit::cp1251("Петрова");
                // The copy keeps the INN and every other field, so that INN appears twice, with a
                // different BVU and SOTR.
                users[i] = again;
                break;
            }
        }
    }
    // The version record carries only INN and NAME; versionBoxText finds it by kVersionInn.
    WaterUser version;
    version.INN = std::string(kVersionInn);
    version.NAME = toolkit::cp1251("1.02 от 08.11.2012 (пример)");
    users.push_back(version);
    return users;
}

}  // namespace partybook::demo
