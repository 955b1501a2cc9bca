#pragma once

// The directory table of water bodies SVOGVR.DBF and the other files of waterbook. File
// names are matched without regard to letter case, so "SVOGVR.DBF", "svogvr.dbf" and
// "svogvr.mdx" name the files whatever their case on disk.
namespace waterbook {

// Fields of SVOGVR.DBF, used to create the table and to upgrade an older one:
//   #  field  type width dec  meaning
//   1  ID     C    23    0    water-body code (WaterBodyCode), unique key of tag IND
//   2  KVO    C    50    0    GVK code ("КАС/ВОЛГА/2231/855 - р.Москва")
//   3  NVO    C    60    0    name of the water body
//   4  OP     C    60    0    location
//   5  PR     C    60    0    where it flows in, as text
//   6  IDPR   C    23    0    code of the water body it flows into
//   7  RUS    N     8    2    distance from the mouth, km
//   8  LEN    N     9    3    length, km (water-surface area, km2, for types 10-19, 30-39)
//   9  AREA   N    12    3    catchment area, km2
//  10  PL     C     2    0    bank where it flows in: "ЛВ" or "ПР"
//  11  NEW    C     1    0    "N" for a record entered at an office, blank when imported
//  12  BVU    C     4    0    office that entered it (KOD of BVUOVR.DBF)
//  13  SOTR   C    20    0    employee who entered it
//  14  DAT    C     8    0    date of entry, yyyymmdd
//  15  VREM   C     1    0    "1" for a temporary record
//  16  CUDA   C     1    0    outflow: "0" ordinary, "1" "Вне РФ", "2" "Бессточ.", blank
// One deletion-flag byte and the fields make 343 bytes a record; the header is
// 32 + 16 x 32 + 1 = 545 bytes. Texts are stored in DOS Cyrillic (code-page mark 0x26).
inline constexpr const char* kFieldList =
    "ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;RUS,N,8,2;LEN,N,9,3;"
    "AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;";

inline constexpr int kRecordLength = 343;
inline constexpr int kHeaderLength = 545;

// Files in the directories folder.
inline constexpr const char* kTableFile = "SVOGVR.DBF";
inline constexpr const char* kIndexFile = "svogvr.mdx";
inline constexpr const char* kIndexTag = "IND";
inline constexpr const char* kIndexKey = "ID";
inline constexpr const char* kOfficesFile = "BVUOVR.DBF";
inline constexpr const char* kOfficesIndexFile = "BVUOVR.mdx";
inline constexpr const char* kOfficesTag = "KOD";
inline constexpr const char* kSiteTreeFile = "VHU.tvf";

// Files in the working directory.
inline constexpr const char* kSettingsFile = "waterbook.ini";
inline constexpr const char* kHandOffFile = "Sel_WO.prm";

// The version record: ID of 23 nines; its KVO holds the version text of the directory.
inline constexpr const char* kVersionRecordId = "99999999999999999999999";

// Table slots of waterbook.
inline constexpr int kMainSlot = 1;     // SVOGVR.DBF with tag IND, for the whole run
inline constexpr int kOfficesSlot = 3;  // BVUOVR.DBF with tag kod, settings dialog
inline constexpr int kVersionSlot = 7;  // a second short-lived view of SVOGVR.DBF

}  // namespace waterbook
