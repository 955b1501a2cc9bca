#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "partybook/core/water_user.h"

// The row list of the main window: one fixed-width text of 620 characters per listed
// record, each field cut or padded with blanks to its column (positions from 1):
//
//   POSITIONS  WIDTH  FIELD        POSITIONS  WIDTH  FIELD
//   1-14       14     INN          417-576    160    FADR
//   15-214     200    NAME         577-578    2      TIP
//   215-224    10     OKPO         579-582    4      BVU
//   225-226    2      OKPF         583-585    3      ERR
//   227-228    2      OKFS         586-591    6      GUIV
//   229-236    8      OKVED        592        1      NEW
//   237-241    5      OKONX        593-612    20     SOTR
//   242-256    15     OGRN         613-620    8      DAT
//   257-416    160    UADR
//
// The visible line of a row is "-" when the ERR column holds anything but blanks (else a
// blank), followed by the first 100 characters of the row.
namespace partybook {

// A column of the row list, counted from 0.
struct RowColumn {
    std::size_t offset;
    std::size_t width;
};

namespace column {
inline constexpr RowColumn kInn{0, 14};
inline constexpr RowColumn kName{14, 200};
inline constexpr RowColumn kOkpo{214, 10};
inline constexpr RowColumn kOkpf{224, 2};
inline constexpr RowColumn kOkfs{226, 2};
inline constexpr RowColumn kOkved{228, 8};
inline constexpr RowColumn kOkonx{236, 5};
inline constexpr RowColumn kOgrn{241, 15};
inline constexpr RowColumn kUadr{256, 160};
inline constexpr RowColumn kFadr{416, 160};
inline constexpr RowColumn kTip{576, 2};
inline constexpr RowColumn kBvu{578, 4};
inline constexpr RowColumn kErr{582, 3};
inline constexpr RowColumn kGuiv{585, 6};
inline constexpr RowColumn kNew{591, 1};
inline constexpr RowColumn kSotr{592, 20};
inline constexpr RowColumn kDat{612, 8};
// INN and name together: what the search and the name filter look at.
inline constexpr RowColumn kSearched{0, 214};
}  // namespace column

// The columns of the 17 fields, in field order.
inline constexpr RowColumn kFieldColumns[] = {
    column::kInn,   column::kName, column::kOkpo, column::kOkpf, column::kOkfs, column::kOkved,
    column::kOkonx, column::kOgrn, column::kUadr, column::kFadr, column::kTip,  column::kBvu,
    column::kErr,   column::kGuiv, column::kNew,  column::kSotr, column::kDat,
};

inline constexpr std::size_t kRowWidth = 620;
inline constexpr std::size_t kVisibleWidth = 100;

// The row of a record.
std::string rowOf(const WaterUser& user);

// The text of a column of a row (padded, as it stands in the row).
std::string_view rowColumn(std::string_view row, RowColumn column);

// The line the list box shows for a row.
std::string visibleLine(std::string_view row);

}  // namespace partybook
