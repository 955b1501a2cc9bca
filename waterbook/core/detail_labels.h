#pragma once

#include <optional>
#include <string>

#include "waterbook/core/water_body_records.h"

// The detail labels above the main list for the selected row.
namespace waterbook {

struct DetailLabels {
    std::string category;       // Lcat
    std::string type;           // Ltip
    std::string volumeNumber;   // Lntom
    std::string volumeVersion;  // Lvtom
    std::string number;         // Lnomvo
    std::string extra;          // Ldop
    std::string location;       // Lmest
    std::string mouth;          // Lvpad
    std::string gvkCode;        // Lgvk
    std::string newMark;        // Lnew

    bool operator==(const DetailLabels&) const = default;
};

// The labels of the row list entry `entry`: its code is sought again in `records`, which
// stays on that record. A code that is not found shows "Что-то не то 2 !!!" and gives
// nothing.
std::optional<DetailLabels> showDetails(WaterBodyRecords& records, const std::string& entry);

}  // namespace waterbook
