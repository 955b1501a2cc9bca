#pragma once

#include <string_view>

// The tags that waterbook and partybook build for the tables of the shared folder, as
// `dbftool reindex --tags-of PROGRAM` gives them to a table whose production index is
// missing. The programs build each of them when they find the index missing.
namespace dbftool {

struct ProgramTag {
    std::string_view program;
    std::string_view table;  // the file's name in the shared folder (any letter case there)
    std::string_view name;
    std::string_view expression;
    bool unique;  // one entry per key value (the first record with it)
};

inline constexpr ProgramTag kProgramTags[] = {
    {"waterbook", "SVOGVR.DBF", "IND", "ID", true},   // water bodies, by code
    {"waterbook", "BVUOVR.DBF", "KOD", "KOD", true},  // offices, by code
    {"partybook", "INN.DBF", "IND", "INN", false},    // water users, by INN, every record
};

}  // namespace dbftool
