#pragma once

#include <string>

// One water object as the central database returns it. Texts are Windows-1251; a missing
// (NULL) text is empty and a missing number 0.
namespace waterbook {

struct CentralRow {
    std::string id;      // column ID: the water-body code
    std::string cipher;  // CIPHER: the GVK code
    std::string name;    // NAME
    std::string op;      // OP: location
    std::string pr;      // PR: where it flows in
    std::string idsubo;  // IDSUBO: code of the water body it flows into
    double len = 0;      // LEN: length, km
    double area = 0;     // AREA: catchment area, km2
};

}  // namespace waterbook
