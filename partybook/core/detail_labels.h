#pragma once

#include <string>
#include <string_view>

namespace partybook {

// The texts of the main window's labels that show the selected row (`LBClick`), one a label.
struct DetailLabels {
    std::string inn;
    std::string okpo;
    std::string okpf;
    std::string okfs;
    std::string okved;
    std::string okonx;
    std::string ogrn;
    std::string legalAddress;
    std::string actualAddress;
    std::string kind;
    std::string name;
    std::string errors;  // "Ошибки: " and the failed checks, or empty
};

// The labels of a row of the row list: each caption followed by its column as it stands
// in the row (padded).
DetailLabels detailLabelsOf(std::string_view row);

}  // namespace partybook
