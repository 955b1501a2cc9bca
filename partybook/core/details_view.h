#pragma once

#include <string>
#include <vector>

#include "partybook/core/water_user.h"
#include "toolkit/core/directory_settings.h"

// What the water-user form `TfmNewVP` shows of one record: every field, the list item each
// coded field selects, and the identifier checks that fail. The form is a viewer; nothing
// in it is written back.
namespace partybook {

// A list with the item it selects (-1: none) and the text its box shows.
struct ListChoice {
    int index = -1;
    std::string text;
};

struct DetailsView {
    std::string caption;  // "Корректировка данных водопользователя"
    std::vector<std::string> administrationItems;  // `CBbvu`: office work entries
    int administration = -1;
    std::vector<std::string> divisionItems;  // `CBovr`: divisions of the administration
    int division = -1;
    std::string Einn, Ename, Eokpo, Eokonx, Eogrn, Euadr, Efadr, Esotr;
    ListChoice CBokpf, CBokfs, CBokved, CBtip;
    std::string PBdat;                        // dd.mm.yyyy
    std::string Linnerr, Lokpoerr, Logrnerr;  // "Неверный ..." or empty
};

// The form opened on `user`. `mainAdministration` is the position chosen in the main
// window's administration box (-1: none); `today` is the date text the date field shows.
// `settings` are the [SAVE] values of the settings file the form starts from.
DetailsView detailsViewOf(const WaterUser& user, const toolkit::DirectorySettings& settings,
                          int mainAdministration, const std::string& today);

// The checks as the form runs them when a field is left: empty when the trimmed text is
// empty or the check passes, else the red text.
std::string innCheckText(const std::string& inn, const std::string& kind);
std::string okpoCheckText(const std::string& okpo);
std::string ogrnCheckText(const std::string& ogrn);

}  // namespace partybook
