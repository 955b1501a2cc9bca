/*
 * Tests that a 23-character water body code splits into seven fixed-width parts (9, 1, 2, 2, 1, 7
 * and 1 characters) and joins back unchanged, and that the table's field list matches its record
 * and header lengths.
 */
#include "waterbook/core/water_body_code.h"

#include <gtest/gtest.h>

#include "toolkit/core/text_helpers.h"
#include "waterbook/core/water_body_table.h"

namespace waterbook {
namespace {

TEST(WaterBodyCode, SplitsIntoItsParts) {
    const WaterBodyCode parts = splitWaterBodyCode("01010000122105100008550");
    const WaterBodyCode expected{"010100001", "2", "21", "05", "1", "0000855", "0"};
    EXPECT_EQ(parts, expected);
    EXPECT_EQ(joinWaterBodyCode(parts), "01010000122105100008550");
}

TEST(WaterBodyCode, ShortTextsGiveShortPartsAndJoinPadsWithBlanks) {
    const WaterBodyCode parts = splitWaterBodyCode("0101000012");
    EXPECT_EQ(parts.siteKey, "010100001");
    EXPECT_EQ(parts.category, "2");
    EXPECT_EQ(parts.type, "");
    EXPECT_EQ(parts.extra, "");
    // The join pads each part to its width, so only the first ten characters remain and the 13
    // after them are blanks.
    EXPECT_EQ(joinWaterBodyCode(parts), "0101000012             ");
    // Worked case: the site key is cut to "010100001" and the category to "1", "3" fills its
    // two-character part as "3 ", and "1" fills its seven-character part.
    EXPECT_EQ(joinWaterBodyCode({"0101000012345", "12", "3", "", "", "1", ""}),
              "01010000113    1       ")
        << "parts are cut to their widths";
}

TEST(WaterBodyTable, FieldListDescribesTheRecordLayout) {
    int fields = 0;
    int width = 1;  // the deletion flag
    // Fields are counted from 1, and the loop stops at the first empty field.
    for (int i = 1; !toolkit::FieldOf(kFieldList, i, ';').empty(); ++i) {
        ++fields;
        // The third comma-separated item of each field holds its width.
        width += std::stoi(toolkit::FieldOf(toolkit::FieldOf(kFieldList, i, ';'), 3, ','));
    }
    EXPECT_EQ(fields, 16);
    EXPECT_EQ(width, kRecordLength);
    // Allows 32 bytes, then 32 more per field, then one closing byte.
    EXPECT_EQ(32 + fields * 32 + 1, kHeaderLength);
    EXPECT_EQ(toolkit::FieldOf(kFieldList, 1, ';'), "ID,C,23,0");
    EXPECT_EQ(toolkit::FieldOf(kFieldList, 16, ';'), "CUDA,C,1,0");
    EXPECT_EQ(std::string(kVersionRecordId), std::string(kWaterBodyCodeLength, '9'));
}

}  // namespace
}  // namespace waterbook
