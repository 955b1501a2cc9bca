/*
 * Checks, without any window, how a water user becomes a fixed-width row and how rows are filtered
 * and listed. rowOf packs a WaterUser into kRowWidth characters. visibleLine and searchedText take
 * their views from that same row, and detailLabelsOf builds the detail labels from it. The
 * ListLoad fixture runs loadRows over a six-record MemoryRowSource, alone or with the ListFilter
 * that restoreFilters and listFilterOf derive from saved settings. The innsOf helper reduces each
 * loaded list to its trimmed INN column, so an expectation is just the INNs in list order.
 */
#include <gtest/gtest.h>

#include "partybook/core/detail_labels.h"
#include "partybook/core/filter_state.h"
#include "partybook/core/fixed_lists.h"
#include "partybook/core/list_loader.h"
#include "partybook/core/row_layout.h"
#include "partybook/core/row_list.h"
#include "partybook/tests/memory_row_source.h"
#include "partybook/tests/sample_users.h"
#include "toolkit/core/recording_ui.h"

namespace partybook {
namespace {

using testing::MemoryRowSource;
using testing::sampleUser;
using testing::u;
using testing::w;

// Reads the INN column of each row in list order and trims its padding, so "0301000007" is
// compared rather than its 14-character column.
std::vector<std::string> innsOf(const RowList& rows) {
    std::vector<std::string> inns;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        inns.push_back(toolkit::TrimText(rowColumn(rows.row(i), column::kInn)));
    }
    return inns;
}

// Writes each field through its member pointer, filled to its declared width with the first letter
// of its field name, so each substring checked below shows which field owns those columns.
TEST(RowLayout, FieldsStandInTheirColumns) {
    WaterUser user;
    for (const auto& field : waterUserFields()) {
        // Every field filled to its width with its own first letter, the name longer.
        user.*field.member = std::string(static_cast<std::size_t>(field.width), field.name[0]);
    }
    // 250 characters against a 200-wide name column shows that rowOf cuts an overlong value rather
    // than shifting the columns after it.
    user.NAME = std::string(250, 'X');
    const std::string row = rowOf(user);
    ASSERT_EQ(row.size(), kRowWidth);
    EXPECT_EQ(rowColumn(row, column::kInn), "IIIIIIIIIIII  ") << "INN padded to 14";
    EXPECT_EQ(rowColumn(row, column::kName), std::string(200, 'X')) << "name cut to 200";
    // Offset 214 is the first column after the 14-wide INN column and the 200-wide name column.
    EXPECT_EQ(row.substr(214, 10), "OOOOOOOOOO");
    EXPECT_EQ(row.substr(576, 2), "TT");
    EXPECT_EQ(row.substr(578, 4), "BBBB");
    EXPECT_EQ(row.substr(582, 3), "EEE");
    EXPECT_EQ(row.substr(591, 1), "N");
    EXPECT_EQ(row.substr(612, 8), "DDDDDDDD");
    // A default WaterUser has only empty strings, and every column comes out as blanks of the full
    // row width.
    EXPECT_EQ(rowOf(WaterUser{}), std::string(kRowWidth, ' ')) << "empty fields are blanks";
}

// The fourth sampleUser argument carries failed-check letters. A row with such letters gets '-'
// before its first 100 characters, and a row without them gets a blank, so each visible line is
// 101 characters.
TEST(RowLayout, VisibleLineMarksFailedChecks) {
    const std::string good = rowOf(sampleUser("1234567894", "ООО Альфа", "0300"));
    const std::string bad = rowOf(sampleUser("1234567895", "ООО Бета", "0300", "ИГ"));
    EXPECT_EQ(visibleLine(good), " " + good.substr(0, 100));
    EXPECT_EQ(visibleLine(bad), "-" + bad.substr(0, 100));
    EXPECT_EQ(visibleLine(good).size(), 101u);
}

// Each field is set five characters past its width, so RowList::append must cut it exactly as
// rowOf does. The other users add padded values, an empty user and a one-digit INN with blank
// fields.
TEST(RowLayout, RowListLaysOutTheSameRows) {
    WaterUser full;
    for (const auto& field : waterUserFields()) {
        full.*field.member = std::string(static_cast<std::size_t>(field.width) + 5, field.name[1]);
    }
    WaterUser padded = sampleUser("1234567894  ", "  ООО Альфа  ", "03  ", " И ");
    padded.OKVED = "01.11.1";
    // Indexes into users are compared against list.row(i), so append must keep the insertion
    // order.
    const WaterUser users[] = {full, padded, WaterUser{}, sampleUser("1", "", "", "")};
    RowList list;
    for (const auto& user : users) {
        list.append(user);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string row = rowOf(users[i]);
        EXPECT_EQ(list.row(i), row) << i;
        EXPECT_EQ(list.visibleLine(i), visibleLine(row)) << i;
        // The searched text is the INN and name columns together, 14 + 200 = 214 characters, which
        // is why the name filter also finds INN digits.
        EXPECT_EQ(list.searchedText(i), row.substr(0, 214)) << i;
    }
    // The padded user's " И " still counts as a failed check after trimming, while the empty
    // user's blank ERR does not.
    EXPECT_EQ(list.visibleLine(1)[0], '-');
    EXPECT_EQ(list.visibleLine(2)[0], ' ');
}

// The INN label keeps the full 14-wide column, so a 10-digit INN ends in four blanks. The name
// label stays in the table's encoding, padded to 200, and is not converted with u().
TEST(DetailLabels, ShowColumnsAndFailedChecks) {
    WaterUser user = sampleUser("1234567895", "ООО Бета", "0300", "ИГ");
    user.OKVED = "01.11.1";
    const DetailLabels labels = detailLabelsOf(rowOf(user));
    EXPECT_EQ(u(labels.inn), "ИНН: 1234567895    ");
    EXPECT_EQ(u(labels.okved), "ОКВЭД: 01.11.1 ");
    EXPECT_EQ(u(labels.kind), "Тип: ЮЛ");
    // The name label is compared in the table's encoding, so it is built with w() and padded to
    // the column width instead of being decoded.
    EXPECT_EQ(labels.name, toolkit::PadRight(w("ООО Бета"), 200));
    EXPECT_EQ(u(labels.errors), "Ошибки: ИНН, ОГРН");

    struct ErrCase {
        const char* err;
        const char* label;
    };
    // The letters map as И to ИНН, О to ОКПО and Г to ОГРН. The label lists them in that fixed
    // order whatever their order in ERR, so "ГОИ" gives "ИНН, ОКПО, ОГРН", and an empty ERR gives
    // an empty label.
    const ErrCase cases[] = {{"", ""}, {"О", "Ошибки: ОКПО"}, {"ГОИ", "Ошибки: ИНН, ОКПО, ОГРН"}};
    for (const auto& c : cases) {
        user.ERR = w(c.err);
        EXPECT_EQ(u(detailLabelsOf(rowOf(user)).errors), c.label) << c.err;
    }
}

// The six records are stored out of INN order and mix letter case, quotes, Ё and an empty BVU, so
// sorting and each filter have something to separate.
class ListLoad : public ::testing::Test {
  protected:
    MemoryRowSource table{{
        sampleUser("7701000002", "ООО Московская вода", "1203"),
        sampleUser("0301000007", "ООО \"Альфа\"", "0300"),
        sampleUser("0301000023", "ооо бета", "0301"),
        sampleUser("5001000004", "МУП Водоканал", "0304", "И"),
        sampleUser("030100000012", "Ёлкин Пётр", "1204"),
        sampleUser("999999999999", "Версия 2012", ""),
    }};
};

// Tag order compares INNs as text: "030100000012" comes before "0301000007" because '0' < '7' at
// the tenth character.
TEST_F(ListLoad, AllRowsInTagOrder) {
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    EXPECT_EQ(innsOf(loadRows(table, {})),
              (std::vector<std::string>{"030100000012", "0301000007", "0301000023", "5001000004",
                                        "7701000002", "999999999999"}));
    // The load must raise the busy cursor once and leave the busy depth back at zero.
    EXPECT_EQ(ui.busyCount(), 1) << "under the busy cursor";
    EXPECT_EQ(ui.busyDepth(), 0);
}

// The administration filter matches the first two characters of BVU, so "03" takes 0300, 0301 and
// 0304. The region filter matches the first two characters of INN instead.
TEST_F(ListLoad, AdministrationAndRegionFilters) {
    struct FilterCase {
        const char* name;
        ListFilter filter;
        std::vector<std::string> inns;
    };
    const std::vector<FilterCase> cases = {
        {"administration 03", {"03", "", false, ""}, {"0301000007", "0301000023", "5001000004"}},
        {"administration 12", {"12", "", false, ""}, {"030100000012", "7701000002"}},
        {"administration without rows", {"15", "", false, ""}, {}},
        {"region 03", {"", "03", false, ""}, {"030100000012", "0301000007", "0301000023"}},
        {"region 77", {"", "77", false, ""}, {"7701000002"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(innsOf(loadRows(table, c.filter)), c.inns) << c.name;
    }
}

// The third ListFilter member turns the name filter on. The text is trimmed and compared without
// regard to letter case, but Ё never matches Е, and here small ё does not match capital Ё either.
TEST_F(ListLoad, NameFilterIgnoresCaseButNotYo) {
    struct FilterCase {
        const char* name;
        const char* text;
        std::vector<std::string> inns;
    };
    const std::vector<FilterCase> cases = {
        {"small letters find capitals", "ооо", {"0301000007", "0301000023", "7701000002"}},
        {"trimmed", "  водоканал ", {"5001000004"}},
        {"INN digits", "5001", {"5001000004"}},
        {"quotes", "\"альфа\"", {"0301000007"}},
        {"е does not find ё", "елкин", {}},
        {"Ё finds Ё", "Ёлкин", {"030100000012"}},
        {"small ё does not find capital Ё", "ёлкин", {}},
        {"blanks only list nothing", "   ", {}},
        {"empty lists nothing", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(innsOf(loadRows(table, {"", "", true, w(c.text)})), c.inns) << c.name;
    }
    // All six rows come back, because with the switch off the text is ignored.
    EXPECT_EQ(loadRows(table, {"", "", false, w("ооо")}).size(), 6u)
        << "the text does not filter while CBfil is off";
    // Filters combine: administration "03" drops the Moscow record that "ооо" alone would keep.
    EXPECT_EQ(innsOf(loadRows(table, {"03", "", true, w("ооо")})),
              (std::vector<std::string>{"0301000007", "0301000023"}))
        << "name filter within an administration";
}

// The filters the start-up restores, through to the rows listed.
TEST_F(ListLoad, FiltersOfTheStartUp) {
    // restoreFilters returns true here, and the test goes on to check the boxes it sets and the
    // rows listed through them.
    toolkit::RecordingUi ui;
    toolkit::ScopedUi scoped(ui);
    FilterBoxes boxes;
    // The argument "3" overrides the saved region choice "2,5,0": it selects the administration
    // whose BVU codes start with "03" and leaves the region box unset (-1).
    ASSERT_TRUE(restoreFilters(boxes, "2,5,0", "", "3"));
    EXPECT_EQ(u(administrationNames()[static_cast<std::size_t>(boxes.administration)]),
              "Верхне-Волжское БВУ");
    EXPECT_EQ(boxes.region, -1);
    EXPECT_EQ(innsOf(loadRows(table, listFilterOf(boxes, false, ""))),
              (std::vector<std::string>{"0301000007", "0301000023", "5001000004"}));

    // The sixth region by name is Брянская область (32), the sixth by code Ингушетия (06).
    MemoryRowSource regions({sampleUser("0601000007", "А", ""), sampleUser("3201000002", "Б", ""),
                             sampleUser("2201000001", "В", "")});
    FilterBoxes byName;
    // With no argument the saved "2,5,0" applies, giving index 5 of the region box, counted in
    // name order.
    ASSERT_TRUE(restoreFilters(byName, "2,5,0", "", std::nullopt));
    EXPECT_EQ(innsOf(loadRows(regions, listFilterOf(byName, false, ""))),
              (std::vector<std::string>{"3201000002"}));
    FilterBoxes altai;
    // "2,0,0" takes index 0 instead, so only the INN beginning with 22 is listed.
    ASSERT_TRUE(restoreFilters(altai, "2,0,0", "", std::nullopt));
    EXPECT_EQ(innsOf(loadRows(regions, listFilterOf(altai, false, ""))),
              (std::vector<std::string>{"2201000001"}))
        << "the first region by name is Алтайский край, 22";
    // Restoring valid settings and loading through them must not raise any message.
    EXPECT_TRUE(ui.messages().empty());
}

// A table layer that reads the record field by field gives the same record.
TEST_F(ListLoad, RecordReadFieldByField) {
    // Calls the base RowSource::record(), which reads field by field, so the result can be checked
    // against current(), which is taken from the stored record.
    struct FieldByField : MemoryRowSource {
        using MemoryRowSource::MemoryRowSource;
        WaterUser record() const override { return RowSource::record(); }
    };
    FieldByField source({sampleUser("7701000002", "ООО Московская вода", "1203", "ИО")});
    // first() positions the source, which record() and current() then read.
    source.first();
    const WaterUser user = source.record();
    EXPECT_EQ(rowOf(user), rowOf(source.current()));
    // ERR is checked on its own as well, because equal rows would hide a field that both reads
    // fill with the same wrong value.
    EXPECT_EQ(user.ERR, w("ИО"));
}

// The loaded rows keep every column out to the full row width, not only the visible or searched
// part.
TEST_F(ListLoad, RowsHoldEveryField) {
    const auto rows = loadRows(table, {"", "77", false, ""});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.row(0), rowOf(sampleUser("7701000002", "ООО Московская вода", "1203")));
}

}  // namespace
}  // namespace partybook
