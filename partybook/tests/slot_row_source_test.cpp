// The main list read from a real INN.DBF (DOS Cyrillic on disk) holds the same rows as the
// records read field by field through the dataset, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "partybook/core/list_loader.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/slot_row_source.h"
#include "partybook/demo/directory_file.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/sample_users.h"
#include "partybook/tests/temp_folder.h"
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

}  // namespace
}  // namespace partybook
