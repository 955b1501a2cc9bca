// Field definitions by descriptor type and the text form of values, both ways.

#include <gtest/gtest.h>

#include "dataset_test_support.h"
#include "storage/dataset/dbf_decimal_separator.h"
#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"

namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::TempDir;
using storage::DbfFieldKind;

TEST(DataSetFields, KindFollowsTheDescriptor) {
    struct Case {
        const char* name;
        storage::DbfFieldDef descriptor;
        storage::DbfIntFieldMode mode;
        std::optional<DbfFieldKind> kind;
    };
    using M = storage::DbfIntFieldMode;
    // Descriptors list name, type, offset, width and decimals. N with decimals is Float, while
    // N(4,0) is SmallInt and N(5,0) to N(9,0) are Integer. For N(10,0) the mode decides between
    // Integer and LargeInt, asFloat makes N(12,0) a Float, and an unknown letter yields no kind.
    const Case cases[] = {
        {"C", {"A", 'C', 1, 10, 0}, M::asInteger, DbfFieldKind::Text},
        {"N(8,2)", {"A", 'N', 1, 8, 2}, M::asInteger, DbfFieldKind::Float},
        {"F(9,3)", {"A", 'F', 1, 9, 3}, M::asInteger, DbfFieldKind::Float},
        {"N(4,0)", {"A", 'N', 1, 4, 0}, M::asInteger, DbfFieldKind::SmallInt},
        {"N(5,0)", {"A", 'N', 1, 5, 0}, M::asInteger, DbfFieldKind::Integer},
        {"N(9,0)", {"A", 'N', 1, 9, 0}, M::asInteger, DbfFieldKind::Integer},
        {"N(10,0) integer", {"A", 'N', 1, 10, 0}, M::asInteger, DbfFieldKind::Integer},
        {"N(10,0) large", {"A", 'N', 1, 10, 0}, M::asLargeInt, DbfFieldKind::LargeInt},
        {"N(12,0) float", {"A", 'N', 1, 12, 0}, M::asFloat, DbfFieldKind::Float},
        {"D", {"A", 'D', 1, 8, 0}, M::asInteger, DbfFieldKind::Date},
        {"L", {"A", 'L', 1, 1, 0}, M::asInteger, DbfFieldKind::Boolean},
        {"M", {"A", 'M', 1, 10, 0}, M::asInteger, DbfFieldKind::Memo},
        {"B", {"A", 'B', 1, 10, 0}, M::asInteger, DbfFieldKind::Blob},
        {"G", {"A", 'G', 1, 10, 0}, M::asInteger, DbfFieldKind::Blob},
        {"I", {"A", 'I', 1, 4, 0}, M::asInteger, DbfFieldKind::Integer},
        {"T", {"A", 'T', 1, 8, 0}, M::asInteger, DbfFieldKind::DateTime},
        {"Y", {"A", 'Y', 1, 8, 0}, M::asInteger, DbfFieldKind::Currency},
        {"unknown letter", {"A", 'X', 1, 3, 0}, M::asInteger, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storage::dbfFieldKind(c.descriptor, c.mode), c.kind) << c.name;
    }
}

TEST(DataSetFields, TableOfTextNumberAndDateFieldsGivesTheirKinds) {
    TempDir dir;
    makeTable(dir, "KINDS.DBF",
              {{"NAME", 'C', 4, 0}, {"RUS", 'N', 8, 2}, {"DAT", 'D', 8, 0}, {"CNT", 'N', 4, 0}},
              {});
    // The lower-case name without an extension must still find KINDS.DBF.
    auto table = dataSet(dir, "kinds");  // ".DBF" added, name found without regard to case
    table->Open();
    ASSERT_EQ(table->FieldDefs().size(), 4u);
    EXPECT_EQ(table->FieldDefs()[0].kind, DbfFieldKind::Text);
    EXPECT_EQ(table->FieldDefs()[0].size(), 4u);
    EXPECT_EQ(table->FieldDefs()[1].kind, DbfFieldKind::Float);
    EXPECT_EQ(table->FieldDefs()[2].kind, DbfFieldKind::Date);
    EXPECT_EQ(table->FieldDefs()[3].kind, DbfFieldKind::SmallInt);
    // Field lookup by name ignores case and gives -1 or nullptr when there is no such field.
    EXPECT_EQ(table->FieldDefIndexOf("rus"), 1);
    EXPECT_EQ(table->FieldDefIndexOf("NONE"), -1);
    EXPECT_NE(table->FindField("dat"), nullptr);
    EXPECT_EQ(table->FindField("nope"), nullptr);
}

// What a field stores for a text (the bytes of the record) and what it reads back.
TEST(DataSetFields, AsStringWritesAndReadsTheRecordForms) {
    struct Case {
        const char* name;
        std::size_t field;
        std::string text;
        std::string stored;  // the field's bytes in the record
        std::string read;
    };
    // The cases run in order on the same record, and each Post overwrites the previous case's
    // field. For example, "12.5" in N(8,2) becomes "12.50", five characters padded with three
    // leading blanks to "   12.50". Reading drops zero decimals, so "    0.00" reads "0". Dates
    // typed as DD.MM.YYYY are stored as YYYYMMDD.
    const Case cases[] = {
        {"text cut to the width", 0, "ABCDEF", "ABCD", "ABCD"},
        {"text padded", 0, "AB", "AB  ", "AB"},
        {"blank text reads empty", 0, "", "    ", ""},
        {"float in width and decimals", 1, "12.5", "   12.50", "12.5"},
        {"empty float stores zero", 1, "", "    0.00", "0"},
        {"negative float", 1, "-3.25", "   -3.25", "-3.25"},
        {"date", 2, "05.03.2024", "20240305", "05.03.2024"},
        {"empty date", 2, "", "        ", ""},
        {"small integer", 3, "42", "  42", "42"},
        {"empty integer stores zero", 3, "", "   0", "0"},
    };
    TempDir dir;
    makeTable(dir, "FORMS.DBF",
              {{"NAME", 'C', 4, 0}, {"RUS", 'N', 8, 2}, {"DAT", 'D', 8, 0}, {"CNT", 'N', 4, 0}},
              {{"X"}});
    auto table = dataSet(dir, "FORMS.DBF");
    // Translation is off so that the record bytes can be compared exactly as written.
    table->SetTranslateASCII(false);
    table->Open();
    for (const Case& c : cases) {
        table->Edit();
        table->Fields(c.field).SetAsString(c.text);
        table->Post();
        const auto& def = table->FieldDefs()[c.field].descriptor;
        // The stored form is read straight from the handler's record buffer at the field's offset
        // and width.
        EXPECT_EQ(std::string(table->handler().recordBuffer() + def.offset, def.width), c.stored)
            << c.name;
        EXPECT_EQ(table->Fields(c.field).AsString(), c.read) << c.name;
    }
}

TEST(DataSetFields, BadNumbersAndWritesOutsideEditingAreRefused) {
    TempDir dir;
    makeTable(dir, "BAD.DBF", {{"RUS", 'N', 8, 2}, {"CNT", 'N', 4, 0}}, {{"1"}});
    auto table = dataSet(dir, "BAD.DBF");
    table->Open();
    try {
        // Without a call to Edit the dataset refuses any field write.
        table->Fields(0).SetAsString("1");
        FAIL() << "no error outside edit mode";
    } catch (const storage::DbfError& error) {
        EXPECT_STREQ(error.what(), "Dataset not in edit or insert mode");
    }
    table->Edit();
    try {
        // "1x" is not a number at all, while "2.5" is refused only because CNT has no decimals.
        table->Fields(0).SetAsString("1x");
        FAIL() << "no error for 1x";
    } catch (const storage::DbfError& error) {
        EXPECT_STREQ(error.what(), "'1x' is not a valid floating point value for field 'RUS'");
    }
    try {
        table->Fields(1).SetAsString("2.5");
        FAIL() << "no error for 2.5";
    } catch (const storage::DbfError& error) {
        EXPECT_STREQ(error.what(), "'2.5' is not a valid integer value for field 'CNT'");
    }
    // Cancel drops the edit, so the field reads its stored value "1" again.
    table->Cancel();
    EXPECT_EQ(table->Fields(0).AsString(), "1");
}

TEST(DataSetFields, DecimalSeparatorIsTheDataSetsOwn) {
    TempDir dir;
    makeTable(dir, "SEP.DBF", {{"RUS", 'N', 8, 2}}, {{"1.5"}});
    auto table = dataSet(dir, "SEP.DBF");
    table->Open();
    // The separator is a global setting: it changes how the open table shows and accepts values
    // without reopening it.
    storage::setDbfDecimalSeparator(',');
    const std::string shown = table->Fields(0).AsString();
    table->Edit();
    table->Fields(0).SetAsString("2,25");
    table->Post();
    const std::string written = table->Fields(0).AsString();
    // The separator is reset before the checks so that a failing expectation cannot leave ',' in
    // place for other tests.
    storage::setDbfDecimalSeparator('.');
    EXPECT_EQ(shown, "1,5");
    EXPECT_EQ(written, "2,25");
    // The value was stored as 2.25 regardless of the separator used to type it.
    EXPECT_EQ(table->Fields(0).AsString(), "2.25");
}

TEST(DataSetFields, TranslatedTextsAreStoredInDosCyrillic) {
    TempDir dir;
    makeTable(dir, "CYR.DBF", {{"NAME", 'C', 10, 0}}, {});
    const std::string windows = storage::text::utf8ToCp1251("Река Обь");
    {
        auto table = dataSet(dir, "CYR.DBF");
        table->Open();  // TranslateASCII is on by default
        table->Append();
        table->Fields(0).SetAsString(windows);
        table->Post();
        EXPECT_EQ(table->Fields(0).AsString(), windows);
    }
    auto raw = dataSet(dir, "CYR.DBF");
    raw->SetTranslateASCII(false);
    raw->Open();
    // With translation on, the bytes on disk are the DOS Cyrillic form of the Windows text, while
    // reading through the translating dataset returns the Windows text.
    EXPECT_EQ(raw->Fields(0).AsString(), storage::text::cp1251ToCp866(windows));
}

}  // namespace
