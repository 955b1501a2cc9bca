/*
 * Finds a listed row's record in a row source in three steps. It seeks the trimmed INN, walks
 * forward to the first record of that INN whose name matches ignoring case, then checks at most
 * ten records from there for the exact name and office. On Found, the source is left on that
 * record.
 */
#include "partybook/core/record_locate.h"

#include <string>

#include "partybook/core/row_layout.h"
#include "partybook/core/row_source.h"
#include "toolkit/core/text_helpers.h"

namespace partybook {
namespace {

// The records of one INN that are looked at for the exact name and office.
constexpr int kOfficeWindow = 10;

// Only the first 12 characters of the INN column are sought, not its full 14.
constexpr RowColumn kLocatedInn{0, 12};

}  // namespace

LocateResult locateRecord(RowSource& source, std::string_view row) {
    using toolkit::TrimText;
    const std::string inn = TrimText(rowColumn(row, kLocatedInn));
    const std::string name = TrimText(rowColumn(row, column::kName));
    const std::string office = TrimText(rowColumn(row, column::kBvu));
    const std::string upperName = toolkit::UpperCyr(name);

    if (!source.seekKey(inn)) {
        return LocateResult::NoRecord;
    }
    // Each test rereads the current record, so it stays right as next() moves on.
    const auto onInn = [&] { return !source.atEnd() && TrimText(source.fieldText("INN")) == inn; };
    while (onInn() && toolkit::UpperCyr(TrimText(source.fieldText("NAME"))) != upperName) {
        source.next();
    }
    if (!onInn()) {
        return LocateResult::NoRecord;
    }
    // The ten are counted from the first case-insensitive match; a fitting record of the same INN
    // further on gives NoOffice.
    for (int looked = 0; looked < kOfficeWindow && onInn(); ++looked) {
        if (TrimText(source.fieldText("NAME")) == name &&
            TrimText(source.fieldText("BVU")) == office) {
            return LocateResult::Found;
        }
        source.next();
    }
    return LocateResult::NoOffice;
}

}  // namespace partybook
