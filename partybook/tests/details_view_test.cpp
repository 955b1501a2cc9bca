/*
 * Tests detailsViewOf on a record with every field filled in. The cases cover which list items get
 * selected, the identifier checks, where the administration and division come from when the
 * record's office does not supply them, and codes that match no item. The helper itemOf turns a
 * selected index into its trimmed item text, or "(none)" for no choice, so every check compares
 * plain strings.
 */
#include "partybook/core/details_view.h"

#include <gtest/gtest.h>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/okved_list.h"
#include "partybook/tests/sample_users.h"

namespace partybook {
namespace {

using testing::u;
using testing::w;

// A negative index gives "(none)", which lets the office cases expect no choice. at() throws on an
// index past the end, so that test fails instead of reading past the list.
std::string itemOf(const std::vector<std::string>& items, int index) {
    if (index < 0) {
        return "(none)";
    }
    return u(toolkit::TrimText(items.at(static_cast<std::size_t>(index))));
}

// The BVU value "1203" is the code that ends the division line the first test expects to see
// selected.
WaterUser moscowUser() {
    WaterUser user;
    user.INN = "1234567895";
    user.NAME = w("ООО Водоканал");
    user.OKPO = "12345677";
    user.OKPF = "65";
    user.OKFS = "16";
    user.OKVED = "01.11.1";
    user.OKONX = "12345";
    user.OGRN = "1020000000018";
    user.UADR = w("Москва");
    user.FADR = w("Москва, склад");
    user.TIP = w("ЮЛ");
    user.BVU = "1203";
    user.SOTR = w("Петров");
    return user;
}

// Settings that name the first administration and division.
const toolkit::DirectorySettings kFirstOffices{"", "0", "0", ""};

// The settings name other offices and the main window passes 5, yet the record's own BVU decides
// both office boxes. The caption, the employee and the date are checked too.
TEST(DetailsView, RecordSelectsItsListItemsAndMarksFailedChecks) {
    const DetailsView view =
        detailsViewOf(moscowUser(), {"", "3", "1", w("Иванов")}, 5, "13.12.2026");
    EXPECT_EQ(u(view.caption), "Корректировка данных водопользователя");
    EXPECT_EQ(
        itemOf(view.administrationItems, view.administration),
        "Московско-Окское БВУ                                                            1200");
    EXPECT_EQ(
        itemOf(view.divisionItems, view.division),
        "ОВР по городу Москве                                                            1203");
    EXPECT_EQ(itemOf(okvedItems(), view.CBokved.index),
              "01.11.1   Выращивание зерновых и зернобобовых культур");
    EXPECT_EQ(itemOf(legalFormItems(), view.CBokpf.index),
              "65      Общества с ограниченной ответственностью");
    EXPECT_EQ(itemOf(ownershipFormItems(), view.CBokfs.index), "16  Частная собственность");
    EXPECT_EQ(itemOf(waterUserKinds(), view.CBtip.index), "ЮЛ");
    EXPECT_EQ(view.CBokved.text, "01.11.1");
    EXPECT_EQ(u(view.Esotr), "Петров") << "the record's employee, not the settings'";
    EXPECT_EQ(view.Einn, "1234567895");
    EXPECT_EQ(u(view.Efadr), "Москва, склад");
    EXPECT_EQ(view.PBdat, "13.12.2026");
    // The INN, OKPO and OGRN of moscowUser all fail their checks. The next test shows values that
    // pass.
    EXPECT_EQ(u(view.Linnerr), "Неверный ИНН");
    EXPECT_EQ(u(view.Lokpoerr), "Неверный ОКПО");
    EXPECT_EQ(u(view.Logrnerr), "Неверный ОГРН");
}

TEST(DetailsView, ValidIdentifiersLeaveTheLabelsEmpty) {
    WaterUser user = moscowUser();
    user.INN = "1234567894";
    user.OKPO = "12345678";
    user.OGRN = "1020000000019";
    // These three valid identifiers leave their labels empty.
    const DetailsView view = detailsViewOf(user, kFirstOffices, -1, "");
    EXPECT_EQ(view.Linnerr, "");
    EXPECT_EQ(view.Lokpoerr, "");
    EXPECT_EQ(view.Logrnerr, "");

    // Empty or blank identifiers are not checked at all.
    user.INN = "";
    user.OKPO = "  ";
    user.OGRN = "";
    user.TIP = w("ФЛ");
    const DetailsView empty = detailsViewOf(user, kFirstOffices, -1, "");
    EXPECT_EQ(empty.Linnerr, "") << "an empty INN is not checked";
    EXPECT_EQ(empty.Lokpoerr, "");
    EXPECT_EQ(empty.Logrnerr, "");

    // The INN that was just valid for "ЮЛ" fails once the kind is "ФЛ".
    user.INN = "1234567894";
    EXPECT_EQ(u(detailsViewOf(user, kFirstOffices, -1, "").Linnerr), "Неверный ИНН")
        << "10 digits for a person";
    user.INN = "12345X7894";
    user.TIP = w("ЮЛ");
    EXPECT_EQ(u(detailsViewOf(user, kFirstOffices, -1, "").Linnerr), "Неверный ИНН")
        << "a letter fails";
}

// Without an office of its own the record leaves the administration of the settings or of
// the main window; the division box is refilled for it and shows its first division.
TEST(DetailsView, OfficeFromSettingsAndMainWindowWhenTheRecordHasNone) {
    // Each case gives a name to report on failure, the settings, the main window's choice, the
    // record's BVU, and the expected start of the administration and division lines.
    struct OfficeCase {
        const char* name;
        toolkit::DirectorySettings settings;
        int mainAdministration;
        const char* bvu;
        const char* administration;
        const char* division;
    };
    // The cases cover: settings alone; the main window over the settings; -1 or a non-number in
    // the settings giving no choice; an administration with no divisions; a record that names an
    // administration itself; and a code found in neither list.
    const OfficeCase cases[] = {
        {"settings",
         {"", "2", "1", ""},
         -1,
         "",
         "Верхне-Волжское БВУ",
         "ОВР по Владимирской области"},
        {"main window over settings",
         {"", "2", "1", ""},
         0,
         "",
         "Амурское БВУ",
         "ОВР по Амурской области"},
        {"settings -1", {"", "-1", "-1", ""}, -1, "", "(none)", "(none)"},
        {"settings not a number", {"", "x", "0", ""}, -1, "", "(none)", "(none)"},
        {"administration without divisions",
         {"", "1", "0", ""},
         -1,
         "",
         "Байкалводресурсы "
         "(Республика Бурятия)",
         "(none)"},
        {"record of an administration itself",
         {"", "0", "0", ""},
         -1,
         "1200",
         "Московско-Окское БВУ",
         "ОВР по Брянской области"},
        {"unknown office",
         {"", "0", "2", ""},
         -1,
         "9999",
         "Амурское БВУ",
         "ОВР по Амурской области"},
    };
    for (const auto& c : cases) {
        WaterUser user = moscowUser();
        // Only the office field differs between the cases; the rest of moscowUser stays the same.
        user.BVU = c.bvu;
        const DetailsView view = detailsViewOf(user, c.settings, c.mainAdministration, "");
        const std::string administration = itemOf(view.administrationItems, view.administration);
        const std::string division = itemOf(view.divisionItems, view.division);
        // Each line is compared up to its first double space, which is where the padding before
        // the code column begins.
        EXPECT_EQ(administration.substr(0, administration.find("  ")), c.administration) << c.name;
        EXPECT_EQ(division.substr(0, division.find("  ")), c.division) << c.name;
    }
}

TEST(DetailsView, CodesWithoutItemSelectNothingButShowTheirText) {
    WaterUser user = moscowUser();
    user.OKPF = "00";
    user.OKFS = "";
    user.OKVED = "01.11";
    const DetailsView view = detailsViewOf(user, kFirstOffices, -1, "");
    // A code with no item leaves the index at -1 but keeps the record's text for the box to show.
    EXPECT_EQ(view.CBokpf.index, -1);
    EXPECT_EQ(view.CBokpf.text, "00");
    EXPECT_EQ(view.CBokfs.index, -1);
    // Only the first 10 characters are compared: the code followed by its padding.
    EXPECT_EQ(itemOf(okvedItems(), view.CBokved.index).substr(0, 10), "01.11     ")
        << "the code padded to 8 does not take 01.11.1";
}

}  // namespace
}  // namespace partybook
