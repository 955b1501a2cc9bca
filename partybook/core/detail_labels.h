#pragma once

#include <string>
#include <string_view>

namespace partybook {

// The labels of the main window that show the selected row (`LBClick`).
struct DetailLabels {
    std::string Linn;
    std::string Lokpo;
    std::string Lokpf;
    std::string Lokfs;
    std::string Lokved;
    std::string Lokonx;
    std::string Logrn;
    std::string Luadr;
    std::string Lfadr;
    std::string Ltip;
    std::string Lpname;
    std::string Lerr;  // "Ошибки: " and the failed checks, or empty
};

// The labels of a row of the row list: each caption followed by its column as it stands
// in the row (padded).
DetailLabels detailLabelsOf(std::string_view row);

}  // namespace partybook
