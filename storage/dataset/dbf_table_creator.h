#pragma once

#include <functional>
#include <string>
#include <vector>

namespace storage {

class DbfDataSet;

enum class DbfTableType { Clipper, DBaseIII, DBaseIV, FoxPro2 };

// Creates a new empty table from field definition lines "NAME;T;width;decimals":
//   - the name up to the first ";" (there must be one), exactly one type letter followed
//     by ";", the width up to the next ";" (an integer), the decimals: the first three
//     characters of the rest read as an integer; names are upper-cased and must differ;
//     anything else is "Field list is invalid";
//   - the file is the folder and table name of DBFTable, which must be set and closed
//     ("A table is not assigned to this object", "Cannot perform this operation on an
//     open table");
//   - an existing file is replaced only with AutoOverwrite or when OnOverwrite (the
//     question "Table exists.  Do you want to overwrite?") answers true; without an answer
//     it is kept and CreateTable gives false;
//   - when the file was made, DBFTable is opened.
class DbfTableCreator {
  public:
    std::vector<std::string> CreateFields;
    DbfDataSet* DBFTable = nullptr;
    DbfTableType DBFType = DbfTableType::Clipper;
    bool AutoOverwrite = false;
    // The overwrite question (a warning with OK and Cancel): true for OK.
    std::function<bool(const std::string& question)> OnOverwrite;

    bool CreateTable();
};

}  // namespace storage
