// The byte codecs of the table format, fed from memory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_number.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/le_bytes.h"

namespace storage {
namespace {

// Stored as year minus 2000, then month and day in header bytes 1 to 3: 2007 becomes 7, as the
// first test checks.
const DbfStamp kStamp{2007, 3, 9, 0};

// The descriptor area starts right after the 32-byte header. The span is clamped to the bytes the
// file really holds, and is zero when the file is 32 bytes or shorter. A cut file therefore
// reaches the descriptor decoder as a short span instead of a read past the vector's end.
DbfTableLayout decodeAll(const std::vector<std::uint8_t>& file) {
    DbfTableLayout layout = decodeDbfHeader(file, "T.DBF");
    const std::size_t area = descriptorAreaLength(layout);
    const std::size_t available = file.size() > 32 ? std::min(area, file.size() - 32) : 0;
    decodeDbfDescriptors(layout, std::span(file.data() + 32, available), "T.DBF");
    return layout;
}

TEST(DbfBuilderImage, ThreeFieldTableIsByteExact) {
    const auto made =
        DbfTableBuilder::image({{"ID", 'C', 23, 0}, {"KVO", 'C', 50, 0}, {"len", 'n', 10, 3}},
                               DbfDialect::DBaseIII, kStamp, "T.DBF");
    const auto& b = made.bytes;
    // 130 = header length 129 (32 header bytes + 3 descriptors of 32 + the 0x0D terminator) + the
    // 0x1A end mark, with no records yet.
    ASSERT_EQ(b.size(), 130u);
    EXPECT_EQ(b[0], 0x03);
    EXPECT_EQ(b[1], 7) << "year 2007 is stored as 7";
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 9);
    // Bytes 4 to 7 hold the record count, zero for a table just built.
    EXPECT_EQ(getU32(&b[4]), 0u);
    EXPECT_EQ(getU16(&b[8]), 129);
    // Record length 84 = 1 deletion-flag byte + 23 + 50 + 10.
    EXPECT_EQ(getU16(&b[10]), 84);
    for (std::size_t i = 12; i < 32; ++i) {
        EXPECT_EQ(b[i], 0) << "header byte " << i;
    }
    // The third descriptor starts at 32 + 2 * 32 = 96: the name padded with NULs to 11 bytes, then
    // the type byte, with 'n' stored as 'N'.
    EXPECT_EQ(std::memcmp(&b[96], "LEN\0\0\0\0\0\0\0\0N", 12), 0) << "upper-cased name and type";
    EXPECT_EQ(b[96 + 16], 10);
    EXPECT_EQ(b[96 + 17], 3);
    EXPECT_EQ(b[128], 0x0D);
    EXPECT_EQ(b[129], 0x1A);
    const DbfTableLayout layout = decodeAll(b);
    ASSERT_EQ(layout.fields.size(), 3u);
    // Offsets count the deletion flag: ID starts at 1, KVO at 1 + 23 = 24, LEN at 24 + 50 = 74.
    EXPECT_EQ(layout.fields[1].offset, 24u);
    EXPECT_EQ(layout.fields[2].offset, 74u);
}

TEST(DbfBuilderImage, WideCharacterFieldAndLongNameAndFixedWidths) {
    const auto made = DbfTableBuilder::image({{"NAME_LONGER_THAN_TEN", 'C', 300, 7},
                                              {"D", 'D', 3, 2},
                                              {"L", 'l', 9, 1},
                                              {"", 'C', 10, 0},
                                              {"M", 'M', 4, 0}},
                                             DbfDialect::DBaseIV, kStamp, "T.DBF");
    const auto& b = made.bytes;
    EXPECT_TRUE(made.needsMemo);
    EXPECT_EQ(b[0], 0x8B);
    // 161 = 32 + 4 descriptors * 32 + 1: five fields were asked for, but only four get a
    // descriptor.
    EXPECT_EQ(getU16(&b[8]), 32 * 4 + 33) << "the field with an empty name is skipped";
    // Widths are forced by type: the date takes 8 (3 asked), the logical 1 (9 asked), the memo 10
    // (4 asked). Only the character field keeps its 300.
    EXPECT_EQ(getU16(&b[10]), 1 + 300 + 8 + 1 + 10);
    // The name is cut to its first 10 characters, and the 11th byte stays NUL.
    EXPECT_EQ(std::memcmp(&b[32], "NAME_LONGE\0", 11), 0);
    // Width 300 = 0x12C does not fit byte 16. The low byte 0x2C goes there and the high byte 1
    // takes the decimals byte, so the 7 decimals asked for are dropped, as the decoded layout
    // confirms.
    EXPECT_EQ(b[32 + 16], 0x2C);
    EXPECT_EQ(b[32 + 17], 1);
    EXPECT_EQ(b[64 + 16], 8);
    EXPECT_EQ(b[96 + 16], 1);
    // The type letter is upper-cased: 'l' is stored as 'L'.
    EXPECT_EQ(b[96 + 11], 'L');
    // The memo descriptor sits at 128, the fourth slot, because the field with the empty name took
    // none.
    EXPECT_EQ(b[128 + 16], 10);
    const DbfTableLayout layout = decodeAll(b);
    EXPECT_EQ(layout.fields[0].width, 300u);
    EXPECT_EQ(layout.fields[0].decimals, 0);
}

TEST(DbfBuilderImage, RefusesWhatCannotBeStored) {
    // In order, the cases are: no fields, a zero width, a numeric width past 255, a record of 1 +
    // 65535 + 10 bytes that overflows the 16-bit record length, and an unknown type letter.
    const std::vector<std::vector<DbfNewField>> cases = {
        {},
        {{"C0", 'C', 0, 0}},
        {{"N", 'N', 256, 0}},
        {{"A", 'C', 65535, 0}, {"B", 'C', 10, 0}},
        {{"Q", 'Q', 5, 0}},  // a type letter the engine would refuse to open
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_THROW(DbfTableBuilder::image(cases[i], DbfDialect::DBaseIII, kStamp, "T.DBF"),
                     DbfError)
            << "case " << i;
    }
}

TEST(DbfFieldList, ParsesTheProgramsSyntax) {
    const auto fields = DbfTableBuilder::parseFieldList("ID,C,23,0;RUS,N,8,2;");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].name, "RUS");
    EXPECT_EQ(fields[1].type, 'N');
    EXPECT_EQ(fields[1].width, 8u);
    EXPECT_EQ(fields[1].decimals, 2u);
    // The bad inputs are: the decimals missing, a two-letter type, a width that is not a number,
    // and a negative width.
    for (const char* bad : {"ID,C,23", "ID,CC,1,0;", "ID,C,x,0;", "ID,C,-1,0;"}) {
        EXPECT_THROW(DbfTableBuilder::parseFieldList(bad), DbfError) << bad;
    }
}

TEST(DbfNumber, FormatsRightAlignedWithFixedDecimals) {
    struct Case {
        double value;
        unsigned width, decimals;
        const char* expected;  // nullptr: does not fit
    };
    // -0.0001 at 2 decimals rounds to zero and loses its minus sign. 9999.995 rounds up to exactly
    // 8 characters. -12.25 needs 6 characters, so width 5 refuses it.
    const Case cases[] = {
        {12.5, 10, 3, "    12.500"}, {-1, 4, 0, "  -1"},           {0, 10, 3, "     0.000"},
        {0, 4, 0, "   0"},           {0.5, 6, 3, " 0.500"},        {123456, 4, 0, nullptr},
        {-0.0001, 6, 2, "  0.00"},   {9999.995, 8, 2, "10000.00"}, {1e300, 20, 0, nullptr},
        {-12.25, 6, 2, "-12.25"},    {-12.25, 5, 2, nullptr},
    };
    for (const Case& c : cases) {
        const auto text = formatDbfNumber(c.value, c.width, c.decimals);
        if (c.expected) {
            EXPECT_EQ(text.value_or("<none>"), c.expected) << c.value;
        } else {
            EXPECT_FALSE(text) << c.value;
        }
    }
}

TEST(DbfNumber, ParsesFieldTexts) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    // Blank or empty text counts as 0. A leading '+', a leading '.', an exponent and trailing
    // blanks are taken. A comma, hex, inf, nan, a bare exponent, a lone sign, an inner blank, and
    // an overflow such as 1e999 are refused.
    const Case cases[] = {
        {"  12.5", true, 12.5}, {"          ", true, 0}, {"", true, 0},     {"-1", true, -1},
        {"1.5E2 ", true, 150},  {"+.5", true, 0.5},      {"1,5", false, 0}, {"inf", false, 0},
        {"0x10", false, 0},     {"1e", false, 0},        {"-", false, 0},   {"1 2", false, 0},
        {"nan", false, 0},      {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        const auto value = parseDbfNumber(c.text);
        EXPECT_EQ(value.has_value(), c.valid) << '"' << c.text << '"';
        if (value && c.valid) {
            EXPECT_DOUBLE_EQ(*value, c.value) << '"' << c.text << '"';
        }
    }
}

// The quick path for plain decimals must give exactly what the general conversion gives.
TEST(DbfNumber, AgreesWithTheGeneralConversion) {
    // The fixed seed makes every run draw the same 20000 values.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(random() % 9);
        // An integer in [-1e12, 1e12) divided by 10^0 to 10^11 gives values with up to 11
        // fractional digits. Decimals are drawn from 0 to 8, so many texts are rounded.
        const double value =
            static_cast<double>(static_cast<std::int64_t>(random() % 2000000000000) -
                                1000000000000) /
            std::pow(10.0, static_cast<double>(random() % 12));
        char text[64];
        // Right-aligned in 20 columns, so leading blanks come before the digits as in a stored
        // field.
        std::snprintf(text, sizeof text, "%*.*f", 20, decimals, value);
        const auto parsed = parseDbfNumber(text);
        ASSERT_TRUE(parsed) << text;
        // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: the result must match strtod bit for bit, not
        // just within a few ulps.
        EXPECT_EQ(*parsed, std::strtod(text, nullptr)) << text;
    }
}

// Damaged heads: each case is a good 2-field table with a few bytes changed or cut off.
TEST(DbfHeaderDecoder, DamagedHeadsGiveClearErrors) {
    // The base image is 98 bytes: header length 32 + 2 * 32 + 1 = 97 and record length 1 + 5 + 4 =
    // 10.
    const auto good = DbfTableBuilder::image({{"ID", 'C', 5, 0}, {"N", 'N', 4, 1}},
                                             DbfDialect::DBaseIII, kStamp, "T.DBF")
                          .bytes;
    struct Case {
        const char* name;
        std::size_t cutTo;  // 0: keep the length
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Missing bytes give the read error: a cut to 20, a header length of 0x7FFF past the end, and
    // a cut at 70 inside the second descriptor (64 to 95). Bytes that are present but disagree
    // give the invalid-header error.
    const Case cases[] = {
        {"truncated_header", 20, 0, {}, "Error on Read of file T.DBF"},
        {"unknown_version", 0, 0, {0x02}, "Table Header for T.DBF is invalid"},
        {"header_length_too_small", 0, 8, {10, 0}, "Table Header for T.DBF is invalid"},
        {"zero_record_length", 0, 10, {0, 0}, "Table Header for T.DBF is invalid"},
        {"descriptors_past_end", 0, 8, {0xFF, 0x7F}, "Error on Read of file T.DBF"},
        {"record_length_mismatch", 0, 10, {11, 0}, "Table Header for T.DBF is invalid"},
        {"field_wider_than_record", 0, 32 + 16, {200}, "Table Header for T.DBF is invalid"},
        {"no_field", 0, 32, {0x0D}, "Table Header for T.DBF is invalid"},
        {"cut_in_descriptors", 70, 0, {}, "Error on Read of file T.DBF"},
    };
    for (const Case& c : cases) {
        auto file = good;
        // The patch is applied before the cut. Cases that only cut carry no bytes, so the copy
        // does nothing.
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
        if (c.cutTo) {
            file.resize(c.cutTo);
        }
        try {
            decodeAll(file);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DbfError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
            EXPECT_EQ(error.context().file, "T.DBF") << c.name;
            EXPECT_FALSE(error.context().detail.empty()) << c.name;
        }
    }
}

// Heads that do not add up, on a table of one record "abcdeX12.5": the head is checked
// against the descriptors before a record is read, the detail naming what is wrong.
TEST(DbfHeaderDecoder, HeadsThatDoNotAddUpAreRefusedNamingWhatIsWrong) {
    auto good = DbfTableBuilder::image({{"ID", 'C', 5, 0}, {"N", 'N', 4, 1}}, DbfDialect::DBaseIII,
                                       kStamp, "T.DBF")
                    .bytes;
    // The record " abcde12.5" is 10 bytes: the blank deletion flag, ID "abcde", then N "12.5".
    good.pop_back();  // the end mark: a record follows
    const std::string record = " abcde12.5";
    good.insert(good.end(), record.begin(), record.end());
    good.push_back(0x1A);
    const std::uint16_t length = getU16(&good[8]);  // 97 = 32 + 2 * 32 + 1
    struct Case {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* detail;  // a part of it
    };
    // The value as two little-endian bytes, for patching the 16-bit lengths at offsets 8 and 10.
    const auto u16 = [](unsigned value) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(value & 0xFF),
                                         static_cast<std::uint8_t>(value >> 8)};
    };
    // Header length 98 or 105 leaves the record's blank flag at 97 inside the header. Header
    // length 96 or 65 holds room for only one descriptor, so the terminator is sought at 64, where
    // the second name 'N' sits. The 'I' type is refused here but is taken under version 0x30 in
    // the last test.
    const Case cases[] = {
        {"header_length_plus_1", 8, u16(length + 1u),
         "header length 98 does not match the 2 field descriptors, which need 97: byte 0x20 ' ' "
         "at offset 97 past the terminator is record data"},
        {"header_length_plus_8", 8, u16(length + 8u), "byte 0x20 ' ' at offset 97"},
        {"header_length_minus_1", 8, u16(length - 1u),
         "expected the terminator 0x0D at offset 64 after 1 field descriptors, found 0x4E 'N'"},
        {"header_length_minus_32", 8, u16(length - 32u),
         "expected the terminator 0x0D at offset 64 after 1 field descriptors"},
        {"terminator_overwritten",
         96,
         {0x20},
         "expected the terminator 0x0D at offset 96 after 2 field descriptors, found 0x20"},
        {"unknown_type_letter",
         64 + 11,
         {'Q'},
         "field N (field 2) has the type letter 0x51 'Q', which is not a field type"},
        {"type_of_another_variant", 32 + 11, {'I'}, "field ID (field 1) has the type letter"},
        {"record_length_plus_1", 10, u16(11),
         "record length 11 does not match the 2 field "
         "descriptors, whose widths need 10"},
    };
    for (const Case& c : cases) {
        auto file = good;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
        try {
            decodeAll(file);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DbfError& error) {
            EXPECT_EQ(std::string(error.what()), "Table Header for T.DBF is invalid") << c.name;
            EXPECT_EQ(error.kind(), DbfErrorKind::Corrupt) << c.name;
            EXPECT_NE(error.context().detail.find(c.detail), std::string::npos)
                << c.name << ": " << error.context().detail;
        }
    }

    // A dBase 7 head: 68 bytes, then 48 per field.
    auto seven = good;
    // 0x04 is an accepted version byte, yet its 68-byte head and 48-byte descriptors do not fit
    // the 32-byte layout decoded here. The detail must say so rather than report a bad field.
    seven[0] = 0x04;
    putU16(&seven[8], 68 + 48 * 2 + 1);
    try {
        decodeAll(seven);
        ADD_FAILURE() << "dBase 7 accepted";
    } catch (const DbfError& error) {
        EXPECT_NE(error.context().detail.find("48-byte field descriptors of dBase 7"),
                  std::string::npos)
            << error.context().detail;
    }

    // What other dBase software writes and the engine takes as it is: NUL bytes after the
    // terminator, counted in the header length.
    for (const std::size_t padding : {1u, 2u, 263u}) {
        auto file = good;
        // The NULs go at offset 97, between the terminator and the record. The header length grows
        // by the same amount, so the record still starts where the header says.
        file.insert(file.begin() + length, padding, 0);
        putU16(&file[8], static_cast<std::uint16_t>(length + padding));
        const DbfTableLayout layout = decodeAll(file);
        EXPECT_EQ(layout.headerLength, length + padding);
        EXPECT_EQ(layout.fields.size(), 2u) << padding;
        EXPECT_EQ(recordCountFromSize(file.size(), layout), 1u) << padding;
    }
}

TEST(DbfHeaderDecoder, RecordCountComesFromTheFileSize) {
    DbfTableLayout layout;
    layout.headerLength = 129;
    layout.recordLength = 84;
    // (129 + 7 * 84 - 129) / 84 = 7. A trailing end mark or a part record of 40 bytes is dropped
    // by the integer division.
    EXPECT_EQ(recordCountFromSize(129 + 7 * 84, layout), 7u);
    EXPECT_EQ(recordCountFromSize(129 + 7 * 84 + 1, layout), 7u) << "end mark";
    EXPECT_EQ(recordCountFromSize(129 + 7 * 84 + 40, layout), 7u) << "half record";
    // A size below the header length gives 0 rather than a wrapped unsigned count.
    EXPECT_EQ(recordCountFromSize(100, layout), 0u) << "file shorter than its header";
}

TEST(DbfHeaderDecoder, AcceptsTheSixVersionsAndTheContainerVariant) {
    // All 256 values are swept, so only these six bytes can pass.
    for (int version = 0; version < 256; ++version) {
        const bool expected = version == 0x03 || version == 0x04 || version == 0x30 ||
                              version == 0x83 || version == 0x8B || version == 0xF5;
        EXPECT_EQ(isAcceptedDbfVersion(static_cast<std::uint8_t>(version)), expected) << version;
    }
    // 0x30: one field, header length 32 + 32 + 1 + 263
    std::vector<std::uint8_t> file(328 + 5, 0);
    file[0] = 0x30;
    putU16(&file[8], 328);
    putU16(&file[10], 5);
    std::memcpy(&file[32], "I", 1);
    file[32 + 11] = 'I';
    file[32 + 16] = 4;
    file[64] = 0x0D;
    const DbfTableLayout layout = decodeAll(file);
    ASSERT_EQ(layout.fields.size(), 1u);
    EXPECT_EQ(layout.fields[0].type, 'I');
}

}  // namespace
}  // namespace storage
