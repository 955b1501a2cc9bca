// The tags `dbftool reindex --tags-of PROGRAM` gives a table are those the program builds
// itself when it finds the table's index missing: both build them on the same tables, and
// the tag definitions of the two index files are compared.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "dbftool_support.h"
#include "partybook/core/spreadsheet_import.h"
#include "storage/dbf/dbf_table.h"
#include "storage/mdx/mdx_production_index.h"
#include "toolkit/core/table_slots.h"
#include "tools/dbftool/program_tags.h"
#include "waterbook/core/waterbook_conf.h"

namespace {

using dbftest::quoted;
using dbftest::TempDir;
using dbftooltest::tool;

// Name, key, unique, descending, condition.
using Tag = std::tuple<std::string, std::string, bool, bool, std::string>;

// Opens the table, then its production index with options taken from that table, and lists every
// tag in the index's own order as name, key expression, unique and descending flags, and FOR
// condition. Because the result is a vector, two index files compare equal only when they hold the
// same tags in the same order.
std::vector<Tag> tagsOf(const std::string& tablePath) {
    storage::DbfTable table(tablePath, true, false);
    table.open();
    auto index = storage::mdx::MdxIndex::open(storage::mdx::productionIndexPath(tablePath),
                                              storage::mdx::indexOptionsFor(table));
    std::vector<Tag> tags;
    for (std::size_t i = 0; i < index->tagCount(); ++i) {
        const storage::mdx::MdxTag& tag = index->tagAt(i);
        const storage::mdx::MdxTagHeader& header = tag.header();
        // The condition is taken only when the header says the tag has one, so a tag without a
        // condition always shows an empty string.
        tags.emplace_back(tag.name(), header.expression, header.unique, header.descending,
                          header.hasFor ? header.forExpression : "");
    }
    // The index is closed before the table it was opened with.
    index->close();
    table.close();
    return tags;
}

}  // namespace

// Each program gets two folders holding the same tables, made by dbftool. The program's own
// routine builds the missing indexes in one folder and dbftool reindex --tags-of builds them in
// the other; the tags are then compared table by table.
TEST(DbftoolProgramTags, AreTheTagsTheProgramsBuild) {
    struct Table {
        std::string name, fields, rows;  // rows with a key twice
    };
    struct Program {
        std::string name;
        std::vector<Table> tables;
        std::function<void(const std::string& folder)> buildMissingIndexes;
    };
    const Program programs[] = {
        {"waterbook",
         {{"SVOGVR.DBF", "ID,C,23,0;NVO,C,60,0;", "02\tДон\n01\tВолга\n02\tДон-2\n"},
          {"BVUOVR.DBF", "KOD,C,4,0;NAME,C,60,0;", "0102\tМосковское\n0101\tОкское\n0102\t\n"}},
         [](const std::string& folder) {
             EXPECT_TRUE(waterbook::rebuildIndexes(folder + "/"));
             toolkit::CloseTable();
         }},
        {"partybook",
         {{"INN.DBF", "INN,C,12,0;NAME,C,200,0;", "7701000001\tА\n5000000002\tБ\n7701000001\tВ\n"}},
         [](const std::string& folder) {
             EXPECT_TRUE(partybook::importDirectory(folder + "/", folder));
         }},
    };
    for (const Program& program : programs) {
        TempDir byProgram;
        TempDir byTool;
        for (const TempDir* dir : {&byProgram, &byTool}) {
            dbftest::writeText(dir->file("rows.txt"), "");
            for (const Table& table : program.tables) {
                const std::string path = quoted(dir->file(table.name));
                ASSERT_EQ(tool("create " + path + " '" + table.fields + "' --mark", *dir).status,
                          0);
                // rows.txt is rewritten for each table, so each append reads only that table's
                // rows.
                dbftest::writeText(dir->file("rows.txt"), table.rows);
                ASSERT_EQ(tool("append " + path + " " + quoted(dir->file("rows.txt")), *dir).status,
                          0);
            }
        }
        // Only the byProgram folder is indexed by the program; the byTool folder's indexes come
        // from the reindex runs below.
        program.buildMissingIndexes(byProgram.path());
        std::size_t built = 0;
        for (const Table& table : program.tables) {
            const auto result =
                tool("reindex " + quoted(byTool.file(table.name)) + " --tags-of " + program.name,
                     byTool);
            EXPECT_EQ(result.status, 0) << table.name << "\n" << result.err;
            const std::vector<Tag> tags = tagsOf(byProgram.file(table.name));
            EXPECT_FALSE(tags.empty()) << program.name << " built no index for " << table.name;
            EXPECT_EQ(tagsOf(byTool.file(table.name)), tags) << table.name;
            built += tags.size();
        }
        // The entries of kProgramTags for this program must equal the tags built, counted over all
        // its tables. For waterbook the reindex tests find one tag on SVOGVR.DBF and one on
        // BVUOVR.DBF, so built is 2 and dbftool must know exactly 2.
        std::size_t known = 0;
        for (const dbftool::ProgramTag& tag : dbftool::kProgramTags) {
            known += tag.program == program.name ? 1 : 0;
        }
        EXPECT_EQ(known, built) << "dbftool knows a tag of " << program.name
                                << " that the program does not build";
    }
}
