/*
 * Builds the demo folder by running the make-demo-folder tool on the repository's demo data, then
 * opens what it produced: the site tree, the main table with its version record, and the offices
 * table. Table access goes through numbered slots, so each table is opened in its slot, queried
 * and closed, and slot 1 is selected again at the end. The test passes only if no message was
 * shown along the way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/core/text_helpers.h"
#include "waterbook/core/list_refresh.h"
#include "waterbook/core/site_tree.h"
#include "waterbook/core/slot_records.h"
#include "waterbook/tests/directory_fixture.h"

namespace waterbook {
namespace {

using toolkit::cp1251;

// The demo folder of ./run, built by the real tool from the repository's demo data.
TEST(DemoFolder, HoldsTheTablesTheTreeAndTheVersionRecord) {
    toolkit::test_support::TempFolder temp;
    // Paths are quoted for the shell, and the tool's output is discarded; only its exit status is
    // checked.
    const std::string command = std::string("'") + WD_BINARY_DIR +
                                "/tools/demo/make-demo-folder' '" + WD_SOURCE_DIR +
                                "/demo-data' '" + temp.path() + "/demo' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string folder = temp.path() + "/demo/";
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);

    SiteTree tree = parseSiteTree(test_support::bytesOf(folder + "VHU.tvf"));
    ASSERT_FALSE(tree.error) << *tree.error;
    EXPECT_EQ(completeSiteText(test_support::bytesOf(folder + "VHU.tvf"), "08.01.03.003"),
              cp1251("08.01.03.003  Унжа от истока и до устья"));
    // After this call, the tree is expected to start with the seas group, and its first child must
    // be choosable.
    removeLeadingTopNodes(tree, 21);
    ASSERT_GE(tree.nodes.size(), 16u);
    EXPECT_EQ(tree.nodes[0].text, cp1251("00  Моря и океаны"));
    EXPECT_EQ(tree.nodes[1].text, cp1251("00.Б0.00.001  Балтийское море"));
    EXPECT_TRUE(isChoosableNode(tree.nodes[1].text));

    toolkit::SelectSlot(1);
    ASSERT_TRUE(toolkit::OpenTable(folder + "SVOGVR.DBF", "IND"));
    SlotRecords records;
    // Loading by site code with kind "2" gives the 30 water bodies of that site in the demo data.
    const ListContent unzha = loadList(records, {"08.01.03.003", "2", "", false, false});
    EXPECT_EQ(unzha.rows.size(), 30u);
    // For seas, the full site text and kind "50" are given. The single row carries the name in its
    // first 60 characters.
    const ListContent seas =
        loadList(records, {cp1251("00.Б0.00.001  Балтийское море"), "50", "", false, false});
    ASSERT_EQ(seas.rows.size(), 1u);
    EXPECT_EQ(toolkit::TrimText(seas.rows[0].substr(0, 60)), cp1251("Балтийское море"));
    // The record under the all-nines key holds the directory version in KVO.
    ASSERT_TRUE(toolkit::SeekKey("99999999999999999999999", false, true));
    EXPECT_EQ(toolkit::FieldText("KVO"), cp1251("Демонстрационный справочник 2026.1"));
    toolkit::CloseTable();

    toolkit::SelectSlot(3);
    ASSERT_TRUE(toolkit::OpenTable(folder + "BVUOVR.DBF", "KOD"));
    ASSERT_TRUE(toolkit::SeekKey("1303", false, true));
    EXPECT_EQ(toolkit::FieldText("NAME"), cp1251("ОВР по Калининградской области"));
    toolkit::CloseTable();
    toolkit::SelectSlot(1);
    EXPECT_TRUE(ui.messages().empty()) << ui.messages()[0];
}

}  // namespace
}  // namespace waterbook
