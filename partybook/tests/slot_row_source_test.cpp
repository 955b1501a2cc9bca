// The main list read from a real INN.DBF (DOS Cyrillic on disk) holds the same rows as the
// records read field by field through the dataset, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "partybook/core/list_loader.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/slot_row_source.h"
#include "partybook/demo/directory_file.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/temp_folder.h"
#include "storage/dataset/dbf_data_set.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_slots.h"

namespace partybook {
namespace {

using testing::sampleUser;
using testing::w;

// Records at the edges of the layout: every field full to its width, Cyrillic up to the
// last byte, blanks inside and at the end, fields left empty.
std::vector<WaterUser> edgeUsers() {
    WaterUser full;
    for (const auto& field : waterUserFields()) {
        full.*field.member = std::string(static_cast<std::size_t>(field.width), '7');
    }
    full.NAME = w("ЯЁяё") + std::string(196, '\xDF');  // 'Я' to the last byte
    full.UADR = std::string(159, ' ') + w("ж");
    WaterUser blanks = sampleUser("500100732259", "  ИП   Пётр  Ёлкин   ", "0101");
    blanks.FADR = "   ";
    WaterUser alphabet = sampleUser("7707083893", "", "1500", "ИОГ");
    alphabet.NAME = w("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя№");
    alphabet.SOTR = w("Иванова А.А.");
    WaterUser innOnly;
    innOnly.INN = "0000000001";
    return {full, blanks, alphabet, innOnly};
}

TEST(SlotRowSource, ListFromTheTableHoldsTheRecordsAsTheDatasetReadsThem) {
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    std::vector<WaterUser> users = demo::syntheticUsers(400);
    for (const WaterUser& user : edgeUsers()) {
        users.push_back(user);
    }
    testing::TempFolder folder;
    ASSERT_TRUE(demo::writeDirectory(folder.path() + "/", users));

    toolkit::SelectSlot(kMainSlot);
    ASSERT_TRUE(toolkit::OpenTable(folder.path() + "/INN.DBF", "IND"));
    SlotRowSource source(kMainSlot);
    const RowList rows = loadRows(source, ListFilter{});
    std::vector<std::string> expected;
    for (source.first(); !source.atEnd(); source.next()) {
        expected.push_back(rowOf(source.record()));
    }
    toolkit::CloseTable();

    ASSERT_EQ(rows.size(), users.size());
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows.row(i), expected[i]) << "row " << i;
        ASSERT_EQ(rows.visibleLine(i), visibleLine(expected[i])) << "row " << i;
    }
    for (const WaterUser& user : edgeUsers()) {
        const std::string row = rowOf(user);
        EXPECT_NE(std::find(expected.begin(), expected.end(), row), expected.end())
            << "the record of " << user.INN << " comes back as written";
    }
    EXPECT_TRUE(ui.messages().empty());
}

// The same source read by the walk from first() (what the ordered scan stands in for).
class WalkedSource : public SlotRowSource {
  public:
    using SlotRowSource::SlotRowSource;
    std::size_t visitInOrder(const std::function<void(std::size_t place)>& visit) override {
        return RowSource::visitInOrder(visit);
    }
};

TEST(SlotRowSource, EveryFilterListsWhatTheWalkLists) {
    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    std::vector<WaterUser> users = demo::syntheticUsers(3000);
    for (const WaterUser& user : edgeUsers()) {
        users.insert(users.begin() + 1000, user);  // out of INN order on disk
    }
    testing::TempFolder folder;
    ASSERT_TRUE(demo::writeDirectory(folder.path() + "/", users));
    toolkit::SelectSlot(kMainSlot);
    ASSERT_TRUE(toolkit::OpenTable(folder.path() + "/INN.DBF", "IND"));
    storage::DbfHandler& table = toolkit::slotTable(kMainSlot)->handler();
    for (const std::int32_t n : {1, 1004, 2500}) {  // deleted records are not listed
        table.go(n);
        table.markDeleted();
    }

    const std::string office = users[10].BVU.substr(0, 2);
    const std::string region = users[10].INN.substr(0, 2);
    const ListFilter filters[] = {
        {},
        {office, "", false, ""},
        {"", region, false, ""},
        {office, region, false, ""},
        {"", "", true, w(" Пётр ")},
        {"", "", true, "0000"},
    };
    SlotRowSource scanned(kMainSlot);
    WalkedSource walked(kMainSlot);
    for (const ListFilter& filter : filters) {
        const RowList fast = loadRows(scanned, filter);
        const RowList expected = loadRows(walked, filter);
        ASSERT_EQ(fast.size(), expected.size())
            << filter.administrationCode << filter.regionCode << filter.nameText;
        EXPECT_GT(expected.size(), 0u) << "filter " << (&filter - filters);
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast.row(i), expected.row(i)) << "row " << i;
        }
    }
    toolkit::CloseTable();
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace partybook
