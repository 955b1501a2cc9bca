// Texts written to a table in DOS Cyrillic and the index keys looked up for them go through
// one conversion: a name with characters DOS Cyrillic lacks is stored with their stand-ins,
// and a Find with the name as typed reaches it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/dataset/tests/dataset_test_support.h"
#include "storage/text/code_page.h"

namespace storage::text {
namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::TempDir;

TEST(CodePageKeys, StoredNamesAndTheirKeysAgree) {
    struct Name {
        const char* typed;   // UTF-8, as the user or a spreadsheet gives it
        const char* stored;  // UTF-8 of what reading the table gives back
    };
    const std::vector<Name> names = {
        {"ООО «Ёлка» № 5", "ООО \"Ёлка\" № 5"},
        {"АО „Вектор“ – филиал", "АО \"Вектор\" - филиал"},
        {"ЗАО ‘Ромашка’ — СПб…", "ЗАО 'Ромашка' - СПб."},
    };
    TempDir dir;
    makeTable(dir, "FIRMS.DBF", {{"NAME", 'C', 30, 0}}, {});
    auto table = dataSet(dir, "FIRMS.DBF");
    table->Open();  // texts translated to DOS Cyrillic
    table->Append();
    table->Fields(0).SetAsString(utf8ToCp1251(names[0].typed));
    table->Post();
    // One record before the tag is built from the file, the others kept up by the appends.
    table->CreateTag(dir.file("FIRMS.mdx"), "NAME", "NAME", "", 1, 0);
    table->OpenIndex(dir.file("FIRMS.mdx"), "NAME");
    for (std::size_t i = 1; i < names.size(); ++i) {
        table->Append();
        table->Fields(0).SetAsString(utf8ToCp1251(names[i].typed));
        table->Post();
    }

    for (const Name& name : names) {
        for (const char* key : {name.typed, name.stored}) {
            table->First();
            EXPECT_TRUE(table->Find(utf8ToCp1251(key), true, false)) << key;
            EXPECT_EQ(cp1251ToUtf8(table->Fields(0).AsString()), name.stored) << key;
        }
    }
    table->Close();

    // The file holds the stand-ins in DOS Cyrillic, no question marks.
    auto raw = dataSet(dir, "FIRMS.DBF");
    raw->SetTranslateASCII(false);
    raw->Open();
    for (const Name& name : names) {
        EXPECT_EQ(cp866ToCp1251(raw->Fields(0).AsString()), utf8ToCp1251(name.stored));
        EXPECT_EQ(raw->Fields(0).AsString().find('?'), std::string::npos) << name.stored;
        raw->Next();
    }
}

}  // namespace
}  // namespace storage::text
