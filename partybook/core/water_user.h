#pragma once

#include <array>
#include <string>
#include <string_view>

namespace partybook {

class RowSource;

// One record of INN.DBF, the directory of water users, as Windows-1251 texts without
// trailing blanks (the way the table layer reads character fields).
//
//   #   FIELD   WIDTH  MEANING
//   1   INN     12     taxpayer number: 10 digits (legal entity) or 12 (sole trader, person)
//   2   NAME    200    full name
//   3   OKPO    10     statistics registration code
//   4   OKPF    2      legal form code
//   5   OKFS    2      form of ownership code
//   6   OKVED   8      kind of economic activity code
//   7   OKONX   5      branch code
//   8   OGRN    15     state registration number: 13 digits, 15 for a sole trader
//   9   UADR    160    legal address
//   10  FADR    160    actual address
//   11  TIP     2      kind of water user: "ЮЛ", "ИП", "ФЛ"
//   12  BVU     4      office: administration code (2) and division code (2)
//   13  ERR     3      failed identifier checks: "И" (INN), "О" (OKPO), "Г" (OGRN)
//   14  GUIV    6      always empty
//   15  NEW     1      empty
//   16  SOTR    20     employee who entered the record
//   17  DAT     8      date of entry, yyyymmdd
struct WaterUser {
    std::string INN;
    std::string NAME;
    std::string OKPO;
    std::string OKPF;
    std::string OKFS;
    std::string OKVED;
    std::string OKONX;
    std::string OGRN;
    std::string UADR;
    std::string FADR;
    std::string TIP;
    std::string BVU;
    std::string ERR;
    std::string GUIV;
    std::string NEW;
    std::string SOTR;
    std::string DAT;
};

// The field list INN.DBF is created from (name, type, width, decimals per field).
inline constexpr std::string_view kInnFieldList =
    "INN,C,12,0;NAME,C,200,0;OKPO,C,10,0;OKPF,C,02,0;OKFS,C,02,0;OKVED,C,08,0;OKONX,C,05,0;"
    "OGRN,C,15,0;UADR,C,160,0;FADR,C,160,0;TIP,C,2,0;BVU,C,4,0;ERR,C,3,0;GUIV,C,6,0;"
    "NEW,C,1,0;SOTR,C,20,0;DAT,C,8,0;";

// The table, its index tag and the tag's key.
inline constexpr std::string_view kInnTable = "INN.DBF";
inline constexpr std::string_view kInnTag = "IND";
inline constexpr std::string_view kInnTagKey = "INN";

// The INN of the version record, whose NAME holds the version of the directory.
inline constexpr std::string_view kVersionInn = "999999999999";

// A field of the record and where it lives in a WaterUser, in table order.
struct WaterUserField {
    std::string_view name;
    std::string WaterUser::*member;
    int width;
};

// The 17 fields in table order.
const std::array<WaterUserField, 17>& waterUserFields();

// Reads every field of the current record of `source`, field by field.
WaterUser readWaterUser(const RowSource& source);

}  // namespace partybook
