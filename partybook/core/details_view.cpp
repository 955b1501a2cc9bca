/*
 * Builds the state of the user-editing dialog from a record, the saved settings and the main
 * window's administration. The administration and division boxes are chosen in layers: first item,
 * then settings, then main window, then the record's own office. Every change of administration
 * goes through refillDivisions, which resets the division, so a division must be chosen after its
 * administration. The record's fields and coded choices are filled next, and the check texts come
 * last, from the filled values.
 */
#include "partybook/core/details_view.h"

#include <optional>

#include "partybook/core/fixed_lists.h"
#include "partybook/core/identifier_checks.h"
#include "partybook/core/integer_text.h"
#include "partybook/core/office_entries.h"
#include "partybook/core/okved_list.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

// Missing, negative or too-large positions become -1; for example, 5 with a count of 3 gives -1.
int positionIn(std::optional<int> position, std::size_t count) {
    return position && *position >= 0 && static_cast<std::size_t>(*position) < count ? *position
                                                                                     : -1;
}

// The first item whose first `width` characters equal `key`; -1 when none does.
int firstItemStartingWith(const std::vector<std::string>& items, const std::string& key,
                          std::size_t width) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].substr(0, width) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Matches on the first two characters of each item. The raw code is kept as the text even when
// nothing matches and the index is -1.
ListChoice codedChoice(const std::vector<std::string>& items, const std::string& code) {
    return {firstItemStartingWith(items, code, 2), code};
}

// Refills the division box for the chosen administration; its first division is chosen.
void refillDivisions(DetailsView& view) {
    // The box is cleared before the early return, so no stale divisions from an earlier
    // administration survive a -1 choice.
    view.divisionItems.clear();
    view.division = -1;
    if (view.administration < 0) {
        return;
    }
    const auto& chosen = view.administrationItems[static_cast<std::size_t>(view.administration)];
    view.divisionItems = divisionEntries(entryAdministrationCode(chosen));
    view.division = view.divisionItems.empty() ? -1 : 0;
}

void chooseOffice(DetailsView& view, const std::string& office) {
    for (std::size_t i = 0; i < view.administrationItems.size(); ++i) {
        // The administration is matched on the first two characters of the office ("1400" matches
        // code "14"). When none matches, the previous administration stays and its divisions are
        // refilled.
        if (entryAdministrationCode(view.administrationItems[i]) == office.substr(0, 2)) {
            view.administration = static_cast<int>(i);
            break;
        }
    }
    refillDivisions(view);
    // An exact office-code match picks the division; otherwise the first division chosen by
    // refillDivisions remains.
    for (std::size_t i = 0; i < view.divisionItems.size(); ++i) {
        if (entryOfficeCode(view.divisionItems[i]) == office) {
            view.division = static_cast<int>(i);
            break;
        }
    }
}

std::string checkText(const std::string& text, bool valid, const char* failure) {
    // Blank text gives no message, so only non-blank values that fail their check are reported.
    if (toolkit::TrimText(text).empty() || valid) {
        return {};
    }
    return toolkit::cp1251(failure);
}

}  // namespace

std::string innCheckText(const std::string& inn, const std::string& kind) {
    return checkText(inn, innValid(inn, kind), "Неверный ИНН");
}

std::string okpoCheckText(const std::string& okpo) {
    return checkText(okpo, okpoValid(okpo), "Неверный ОКПО");
}

std::string ogrnCheckText(const std::string& ogrn) {
    return checkText(ogrn, ogrnValid(ogrn), "Неверный ОГРН");
}

DetailsView detailsViewOf(const WaterUser& user, const toolkit::DirectorySettings& settings,
                          int mainAdministration, const std::string& today) {
    DetailsView view;
    // The user's own office from the settings, then the main window's administration.
    view.administrationItems = administrationEntries();
    // The first administration is chosen, and its divisions filled, before the settings are read,
    // so the boxes have a starting state.
    view.administration = view.administrationItems.empty() ? -1 : 0;
    refillDivisions(view);
    if (!view.administrationItems.empty()) {
        // An unparsable or out-of-range setting gives -1, and the refill then leaves the division
        // box empty.
        view.administration =
            positionIn(integerFromText(settings.administration), view.administrationItems.size());
        refillDivisions(view);
    }
    if (!view.divisionItems.empty()) {
        view.division = positionIn(integerFromText(settings.division), view.divisionItems.size());
    }
    view.Esotr = settings.employee;
    view.PBdat = today;
    // A valid main-window administration overrides the settings one, and the refill returns the
    // division to the first item.
    if (mainAdministration >= 0) {
        view.administration = positionIn(mainAdministration, view.administrationItems.size());
        refillDivisions(view);
    }

    // The record.
    view.caption = toolkit::cp1251("Корректировка данных водопользователя");
    // The record's office comes last and overrides both earlier choices; likewise, SOTR replaces
    // the settings' employee.
    chooseOffice(view, user.BVU);
    view.Esotr = user.SOTR;
    view.Einn = user.INN;
    view.Ename = user.NAME;
    view.Eokpo = user.OKPO;
    view.Eokonx = user.OKONX;
    view.Eogrn = user.OGRN;
    view.Euadr = user.UADR;
    view.Efadr = user.FADR;
    view.CBokpf = codedChoice(legalFormItems(), user.OKPF);
    view.CBokfs = codedChoice(ownershipFormItems(), user.OKFS);
    view.CBtip = codedChoice(waterUserKinds(), user.TIP);
    // OKVED items are compared on 8 characters, so the code is padded to 8 before matching, e.g.
    // "01.1" becomes "01.1    ".
    view.CBokved = {firstItemStartingWith(okvedItems(), toolkit::PadRight(user.OKVED, 8), 8),
                    user.OKVED};

    // The INN check uses the record's raw TIP text, not the text of the matched list item.
    view.Linnerr = innCheckText(view.Einn, view.CBtip.text);
    view.Lokpoerr = okpoCheckText(view.Eokpo);
    view.Logrnerr = ogrnCheckText(view.Eogrn);
    return view;
}

}  // namespace partybook
