/*
 * Maps INN.DBF's 17 fields onto WaterUser members through one static table, and reads a record by
 * walking that table.
 */
#include "partybook/core/water_user.h"

#include "partybook/core/row_source.h"

namespace partybook {

const std::array<WaterUserField, 17>& waterUserFields() {
    // The table is built on the first call. Its order and widths follow kInnFieldList, and
    // writeDirectory relies on this order to append texts column by column.
    static const std::array<WaterUserField, 17> fields = {{
        {"INN", &WaterUser::INN, 12},
        {"NAME", &WaterUser::NAME, 200},
        {"OKPO", &WaterUser::OKPO, 10},
        {"OKPF", &WaterUser::OKPF, 2},
        {"OKFS", &WaterUser::OKFS, 2},
        {"OKVED", &WaterUser::OKVED, 8},
        {"OKONX", &WaterUser::OKONX, 5},
        {"OGRN", &WaterUser::OGRN, 15},
        {"UADR", &WaterUser::UADR, 160},
        {"FADR", &WaterUser::FADR, 160},
        {"TIP", &WaterUser::TIP, 2},
        {"BVU", &WaterUser::BVU, 4},
        {"ERR", &WaterUser::ERR, 3},
        {"GUIV", &WaterUser::GUIV, 6},
        {"NEW", &WaterUser::NEW, 1},
        {"SOTR", &WaterUser::SOTR, 20},
        {"DAT", &WaterUser::DAT, 8},
    }};
    return fields;
}

WaterUser readWaterUser(const RowSource& source) {
    WaterUser user;
    for (const auto& field : waterUserFields()) {
        // Assigns through a pointer to member, so one loop fills every string.
        user.*field.member = source.fieldText(field.name);
    }
    return user;
}

}  // namespace partybook
