#pragma once

// The statement that reads the water objects of the central database: every object whose
// code begins with "01" to "20" and that belongs to ROSGIDROMET, with its waterway (length,
// catchment area, where it flows in) and locations. Sent to the server unchanged.
namespace waterbook {

inline constexpr const char* kImportQuery =
    "SELECT WO.ID as ID,CIPHER,WO.NAME as NAME,LC.GEOLOC as OP,LL.GEOLOC as PR,WW.LENGTH as "
    "LEN,WW.WAREA as AREA,IDSUBO,RUS FROM trp.ZWO_WATER_OBJECT WO LEFT JOIN trp.ZWO_WATERWAY "
    "WW ON (WO.ID=WW.WOID) LEFT JOIN trp.ZWO_LOCATION LC ON (WO.LOCID=LC.ID) LEFT JOIN "
    "trp.ZWO_LOCATION LL ON (WW.WWELID=LL.ID) WHERE "
    "(substring(WO.ID,1,2)>='01')AND(substring(WO.ID,1,2)<='20')AND(WO.INSAU='ROSGIDROMET')";

}  // namespace waterbook
