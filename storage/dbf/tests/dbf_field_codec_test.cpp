// The field codec over record images in memory: every type read and written, the raw
// numeric fields of 0x30 tables, blank records, and the exact error texts.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/dbf/dbf_field_codec.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/support/error_of.h"

namespace storage {
namespace {

using storagetest::errorOf;

// C(6) N(10,3) L D I(4) B(8) Y(8) T(8), laid out as the descriptors would.
DbfTableLayout layoutOf(std::uint8_t version) {
    DbfTableLayout layout;
    layout.version = version;
    // Offset 1 skips the deletion flag. Fields start at 1, 7, 17, 18, 26, 30, 38 and 46, giving a
    // record length of 54.
    std::uint32_t offset = 1;
    for (auto [name, type, width, decimals] :
         std::vector<std::tuple<const char*, char, std::uint32_t, std::uint8_t>>{
             {"C", 'C', 6, 0},
             {"N", 'N', 10, 3},
             {"L", 'L', 1, 0},
             {"D", 'D', 8, 0},
             {"I", 'I', 4, 0},
             {"B", 'B', 8, 0},
             {"Y", 'Y', 8, 0},
             {"T", 'T', 8, 0}}) {
        layout.fields.push_back({name, type, offset, width, decimals});
        offset += width;
    }
    layout.recordLength = offset;
    return layout;
}

// Record 7 is what the error context must report (checked below); the version here is 0x03.
const DbfFieldSite kSite{"/d/T.DBF", 7, 0x03};

// A single record of the fixed layout, filled with spaces. Fields are numbered from 1, the way
// `findDbfField` returns them.
struct Image {
    DbfTableLayout layout;
    std::string bytes;
    explicit Image(std::uint8_t version)
        : layout(layoutOf(version)), bytes(layout.recordLength, ' ') {}
    const DbfFieldDef& field(std::size_t number) const { return layout.fields[number - 1]; }
    // Writes raw.size() bytes at the field's start; callers pass exactly the field's width.
    void put(std::size_t number, std::string_view raw) {
        std::memcpy(bytes.data() + field(number).offset, raw.data(), raw.size());
    }
    std::string_view raw(std::size_t number) const {
        return std::string_view(bytes).substr(field(number).offset, field(number).width);
    }
};

TEST(DbfFieldCodec, DecodesStoredBytes) {
    struct Case {
        std::size_t field;
        std::string raw;
        std::string text;              // dbfFieldText
        std::optional<double> number;  // decodeDbfNumberField, when it decodes
        std::optional<DbfDate> date;   // decodeDbfDate on D, when it decodes
        // nullptr means no error is expected; `errorOf` then yields "<no error>".
        const char* error;             // of the number or date decode
    };
    const Case cases[] = {
        {1, "ab  \0\0", "ab", {}, {}, "Field /d/T.DBF->C is the incorrect type"},
        {1, " a b  ", " a b", {}, {}, "Field /d/T.DBF->C is the incorrect type"},
        {2, "    12.500", "12.500", 12.5, {}, nullptr},
        {2, "          ", "", 0.0, {}, nullptr},
        {2, "       1,5", "1,5", {}, {}, "Invalid numeric value in field /d/T.DBF->N (       1,5)"},
        {4, "20070131", "20070131", {}, DbfDate{2007, 1, 31}, nullptr},
        {4, "20000229", "20000229", {}, DbfDate{2000, 2, 29}, nullptr},
        {4, "        ", "", {}, {}, nullptr},
        {4, "00000000", "00000000", {}, {}, nullptr},
        {4, "19000229", "19000229", {}, {}, "Invalid date in field /d/T.DBF->D"},
        {4, "2007-1-3", "2007-1-3", {}, {}, "Invalid date in field /d/T.DBF->D"},
        {5,
         std::string("\x05\x00\x00\x00", 4),
         std::string("\x05", 1),
         {},
         {},
         "Field /d/T.DBF->I is the incorrect type"},
    };
    // Every case starts from a fresh all-space record.
    for (const Case& c : cases) {
        Image image(0x03);
        image.put(c.field, c.raw);
        const DbfFieldDef& def = image.field(c.field);
        EXPECT_EQ(dbfFieldText(image.bytes.data(), def), c.text) << c.raw;
        const auto decode = [&] {
            if (def.type == 'D') {
                const auto date = decodeDbfDate(image.bytes.data(), def, kSite);
                // ASSERT leaves only the lambda; `errorOf` still checks the error text afterwards.
                ASSERT_EQ(date.has_value(), c.date.has_value()) << c.raw;
                if (date) {
                    // Dates are compared as yyyymmdd integers: 2007-01-31 gives 20070131.
                    EXPECT_EQ(date->year * 10000 + date->month * 100 + date->day,
                              c.date->year * 10000 + c.date->month * 100 + c.date->day);
                }
            } else {
                // Cases that expect an error throw before this comparison; -1 would flag an
                // unexpected success.
                EXPECT_DOUBLE_EQ(decodeDbfNumberField(image.bytes.data(), def, kSite),
                                 c.number.value_or(-1))
                    << c.raw;
            }
        };
        EXPECT_EQ(errorOf(decode), c.error ? c.error : "<no error>") << c.raw;
    }
    // Month 13 must fail with the context's file, record 7 from kSite, and the date field's offset
    // (18).
    Image image(0x03);
    image.put(4, "20071301");
    try {
        decodeDbfDate(image.bytes.data(), image.field(4), kSite);
        ADD_FAILURE() << "month 13 decoded";
    } catch (const DbfError& error) {
        EXPECT_EQ(error.context().file, "/d/T.DBF");
        EXPECT_EQ(error.context().record, 7u);
        EXPECT_EQ(error.context().offset, image.field(4).offset);
    }
}

TEST(DbfFieldCodec, LogicalAndTheRawNumbersOfVersion30) {
    Image image(0x30);
    const DbfFieldSite site{kSite.fileName, 1, 0x30};
    // In this 0x30 table, 'y', 'J' and 't' read as true; any other byte, including 'N' and space,
    // reads as false.
    for (const auto& [byte, expected] : std::vector<std::pair<char, bool>>{
             {'y', true}, {'J', true}, {'t', true}, {'N', false}, {'?', false}, {' ', false}}) {
        image.bytes[image.field(3).offset] = byte;
        EXPECT_EQ(decodeDbfLogical(image.bytes.data(), image.field(3)), expected) << byte;
    }
    const std::int32_t i = -70000;
    const double b = 2.25;
    // Currency holds four implied decimals, so 1234567 reads as 123.4567.
    const std::int64_t y = 1234567;  // currency: four implied decimals
    // Values are copied in host byte order.
    image.put(5, {reinterpret_cast<const char*>(&i), 4});
    image.put(6, {reinterpret_cast<const char*>(&b), 8});
    image.put(7, {reinterpret_cast<const char*>(&y), 8});
    EXPECT_DOUBLE_EQ(decodeDbfNumberField(image.bytes.data(), image.field(5), site), -70000);
    EXPECT_DOUBLE_EQ(decodeDbfNumberField(image.bytes.data(), image.field(6), site), 2.25);
    EXPECT_DOUBLE_EQ(decodeDbfNumberField(image.bytes.data(), image.field(7), site), 123.4567);
    // Four spaces are treated as a blank integer and decode to 0, not as the bytes' binary value.
    image.put(5, "    ");
    EXPECT_DOUBLE_EQ(decodeDbfNumberField(image.bytes.data(), image.field(5), site), 0);
}

// Each encode writes only its own field. On failure that field keeps its old bytes.
TEST(DbfFieldCodec, EncodesOnlyTheFieldsBytesInTheFileFormat) {
    struct Case {
        std::size_t field;
        std::function<void(char*, const DbfFieldDef&)> write;
        std::string stored;  // the field's bytes afterwards
        const char* error;
    };
    const auto text = [](std::string_view value) {
        return [value](char* record, const DbfFieldDef& def) {
            encodeDbfText(record, def, value, kSite);
        };
    };
    const auto number = [](double value) {
        return [value](char* record, const DbfFieldDef& def) {
            encodeDbfNumber(record, def, value, kSite);
        };
    };
    // Text is cut or space-padded to the width. " -3 " is parsed and printed with 3 decimals. 1e9
    // needs 14 characters in N(10,3) and is refused. An empty logical stores a space.
    const Case cases[] = {
        {1, text("abcdefgh"), "abcdef", nullptr},
        {1, text("ab"), "ab    ", nullptr},
        {2, number(12.5), "    12.500", nullptr},
        {2, text(" -3 "), "    -3.000", nullptr},
        {2, text("1,5"), "..........", "Invalid Number value for field /d/T.DBF->N"},
        {2, number(1e9), "..........", "numeric value too big in field N - 1000000000.000"},
        {1, number(1), "......", "Field /d/T.DBF->C is the incorrect type"},
        {3, text(" yes"), "T", nullptr},
        {3, text("n"), "F", nullptr},
        {3, text(""), " ", nullptr},
        {3, text("x"), ".", "Invalid Logical value for field /d/T.DBF->L"},
        {1, [](char* r, const DbfFieldDef& d) { encodeDbfLogical(r, d, true, kSite); }, "......",
         "Invalid Logical value for field /d/T.DBF->C"},
        {3, [](char* r, const DbfFieldDef& d) { encodeDbfLogical(r, d, false, kSite); }, "F",
         nullptr},
        {4, text("20070131"), "20070131", nullptr},
        {4, text(""), "        ", nullptr},
        {4, text("2007013"), "........", "Invalid date in field /d/T.DBF->D"},
        {4,
         [](char* r, const DbfFieldDef& d) {
             // The year 12007 is stored as its last four digits.
             encodeDbfDate(r, d, DbfDate{12007, 2, 3}, kSite);
         },
         "20070203", nullptr},
        {4, [](char* r, const DbfFieldDef& d) { encodeDbfDate(r, d, std::nullopt, kSite); },
         "        ", nullptr},
    };
    for (const Case& c : cases) {
        Image image(0x03);
        // Filling with '.' makes any byte the encoder touches visible.
        std::string before(image.bytes.size(), '.');
        image.bytes = before;
        EXPECT_EQ(errorOf([&] { c.write(image.bytes.data(), image.field(c.field)); }),
                  c.error ? c.error : "<no error>")
            << c.stored;
        EXPECT_EQ(image.raw(c.field), c.stored);
        // Refilling the field with dots must restore the whole record, which proves that no byte
        // outside it moved.
        image.put(c.field, std::string(image.field(c.field).width, '.'));
        EXPECT_EQ(image.bytes, before) << "bytes outside field " << c.field << " changed";
    }
}

TEST(DbfFieldCodec, BlankRecordsAndFieldNames) {
    Image dbase(0x03);
    blankDbfRecord(dbase.bytes.data(), dbase.layout);
    // A blank 0x03 record is all spaces except N, which holds zero formatted with its 3 decimals.
    EXPECT_EQ(dbase.bytes, std::string(7, ' ') + "     0.000" + std::string(37, ' '));
    Image visual(0x30);
    blankDbfRecord(visual.bytes.data(), visual.layout);
    // In a 0x30 table the binary fields I, B, Y and T (28 bytes) are blanked with NULs instead.
    EXPECT_EQ(visual.bytes,
              std::string(7, ' ') + "     0.000" + std::string(9, ' ') + std::string(28, '\0'));

    // The lookup ignores case, counts from 1, and returns 0 when no field has the name.
    EXPECT_EQ(findDbfField(dbase.layout.fields, "n"), 2u);
    EXPECT_EQ(findDbfField(dbase.layout.fields, "Y"), 7u);
    EXPECT_EQ(findDbfField(dbase.layout.fields, "NN"), 0u);
    EXPECT_EQ(errorOf([] { raiseNoDbfField("/d/T.DBF", "NOPE", 0); }),
              "There is no field name /d/T.DBF->NOPE");
}

}  // namespace
}  // namespace storage
