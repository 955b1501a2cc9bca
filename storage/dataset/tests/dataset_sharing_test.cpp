// Two datasets on one shared table, as two workstations have it: a change starts from the
// record as the file holds it, never from an older copy in the read-ahead buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset_test_support.h"

namespace {

using datasettest::dataSet;
using datasettest::makeTable;
using datasettest::TempDir;
using datasettest::walk;
using Strings = std::vector<std::string>;

TEST(DataSetSharing, EditAndDeleteStartFromTheRecordAsTheFileHoldsIt) {
    TempDir dir;
    makeTable(dir, "INN.DBF", {{"INN", 'C', 10, 0}, {"NAME", 'C', 8, 0}},
              {{"1000", "a"}, {"2000", "b"}, {"3000", "c"}, {"4000", "d"}, {"5000", "e"}});
    {
        auto builder = dataSet(dir, "INN", true);
        builder->Open();
        builder->CreateTag(dir.file("INN.mdx"), "IND", "INN", "", 1, 0);
    }
    auto reader = dataSet(dir, "INN");  // browses in natural order: read-ahead on
    auto writer = dataSet(dir, "INN");
    reader->Open();
    reader->OpenIndex(dir.file("INN.mdx"), "");  // kept in step, natural order
    writer->Open();
    writer->OpenIndex(dir.file("INN.mdx"), "");
    ASSERT_EQ(walk(*reader), (Strings{"1000", "2000", "3000", "4000", "5000"}));
    reader->First();  // the read-ahead buffer now holds every record as it was

    // The other workstation changes the key of record 1 and the name of record 2.
    writer->First();
    writer->Edit();
    writer->Fields(0).SetAsString("9000");
    writer->Post();
    writer->Next();
    writer->Edit();
    writer->Fields(1).SetAsString("bb");
    writer->Post();

    reader->Edit();
    EXPECT_EQ(reader->Fields(0).AsString(), "9000") << "the record as the file holds it";
    reader->Fields(1).SetAsString("aa");
    reader->Post();
    reader->Next();
    reader->Delete();

    auto check = dataSet(dir, "INN");
    check->Open();
    check->OpenIndex(dir.file("INN.mdx"), "IND");
    EXPECT_EQ(walk(*check), (Strings{"3000", "4000", "5000", "9000"}))
        << "the tag holds the keys as they are";
    check->SetIndexName("");
    check->handler().setUseDeleted(true);
    check->First();
    EXPECT_EQ(check->Fields(1).AsString(), "aa");
    check->Next();
    EXPECT_EQ(check->Fields(1).AsString(), "bb") << "the deletion kept the other change";
}

}  // namespace
