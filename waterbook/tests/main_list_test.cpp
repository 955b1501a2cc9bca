/*
 * Checks the main list's logic without widgets: MemoryRecords supplies the rows that loadList,
 * showDetails and the row helpers read, and a RecordingUi, installed by ScopedUi for the fixture's
 * lifetime, collects every message the code shows so that a test can require none or exactly one.
 * A code has 23 digits, read back by the details test as nine site digits, one category digit, two
 * type digits, two volume digits, one version digit, a seven-digit number and one extra digit.
 */
#include <gtest/gtest.h>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/qt/russian_collation.h"
#include "waterbook/core/detail_labels.h"
#include "waterbook/core/list_refresh.h"
#include "waterbook/core/list_rows.h"
#include "waterbook/tests/memory_records.h"

namespace waterbook {
namespace {

using test_support::MemoryRecords;
using toolkit::cp1251;

// Only ID is passed through unchanged. The name, KVO, OP and PR are converted to cp1251, as the
// table holds them, and NEW starts empty so that a test can set it.
MemoryRecords::Record memoryRecord(const std::string& id, const char* name, const char* kvo = "") {
    return {{"ID", id},
            {"NVO", cp1251(name)},
            {"KVO", cp1251(kvo)},
            {"OP", cp1251("Область")},
            {"PR", cp1251("Волга")},
            {"NEW", ""}};
}

// Site 01.01.00.001: watercourses (type 2x) and one lake (type 11); a neighbouring site.
std::vector<MemoryRecords::Record> siteRows() {
    return {
        memoryRecord("01010000112104300000010", "Яуза", "КАС/1"),
        memoryRecord("01010000112104300000020", "абакан"),
        memoryRecord("01010000112104300000030", "Ёлшанка"),
        memoryRecord("01010000112104300000040", "Жиздра"),
        memoryRecord("01010000112104300000050", "Ельня"),
        memoryRecord("01010000111104300000060", "Озеро Белое"),
        memoryRecord("01010000112204300000002", "Ока"),
        memoryRecord("01010000112104300000001", "ОКА"),
        memoryRecord("01010000212104300000001", "Соседняя"),
    };
}

// rowEntry pads the name to 60 characters at the start of each entry, so trimming the first 60
// characters gives the bare name. A longer name has already been cut to 60.
std::vector<std::string> namesOf(const ListContent& content) {
    std::vector<std::string> names;
    for (const std::string& entry : content.rows) {
        names.push_back(toolkit::TrimText(entry.substr(0, 60)));
    }
    return names;
}

// installed_ is declared after ui_, so it is built after ui_ and destroyed before it. The
// installed UI therefore outlives every use.
class MainList : public ::testing::Test {
  protected:
    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
};

// Worked example: an entry is 60 name characters, then 23 code characters, then KVO with its
// trailing spaces dropped. visibleRow puts the code first, followed by four spaces, so the name
// starts at 23 + 4 = 27. sortEntry of that row begins with the nine site digits, the first type
// digit, volume 04, version 3 and number 0000001, giving 01010000120430000001. The category digit
// and the second type digit are left out.
TEST_F(MainList, RowsAreLaidOutInFixedColumns) {
    const std::string entry = rowEntry(cp1251("Ока"), "01010000112104300000010", cp1251("КАС/1  "));
    EXPECT_EQ(entry,
              toolkit::PadRight(cp1251("Ока"), 60) + "01010000112104300000010" + cp1251("КАС/1"));
    EXPECT_EQ(visibleRow(entry), "01010000112104300000010    " +
                                     toolkit::PadRight(cp1251("Ока"), 60) + cp1251("КАС/1"));
    EXPECT_EQ(codeOfEntry(entry), "01010000112104300000010");
    const std::string longName(65, 'N');
    EXPECT_EQ(visibleRow(rowEntry(longName, "01010000112104300000010", "")).substr(27),
              std::string(60, 'N'))
        << "a name of more than 60 characters is cut";
    EXPECT_EQ(sortEntry(visibleRow(entry)).substr(0, 20), "01010000120430000001");
}

// Kind 2 and the site drop the lake and the neighbouring row, which leaves seven rows. The site
// text may carry the site's name after two spaces. ОКА and Ока fold to the same name, so the
// smaller code decides their order.
TEST_F(MainList, WatercoursesOfTheSiteInRussianNameOrderWithEqualNamesInCodeOrder) {
    MemoryRecords records(siteRows());
    const ListContent content =
        loadList(records, {cp1251("01.01.00.001  Неман"), "2", "", false, false});
    // Russian order: ё sorts with е, and letter case is ignored (byte order would put Ё first
    // and the small letters last).
    const std::vector<std::string> expected = {cp1251("абакан"), cp1251("Ёлшанка"), cp1251("Ельня"),
                                               cp1251("Жиздра"), cp1251("ОКА"),     cp1251("Ока"),
                                               cp1251("Яуза")};
    EXPECT_EQ(namesOf(content), expected);
    EXPECT_EQ(codeOfEntry(content.rows[4]), "01010000112104300000001")
        << "ОКА has the smaller code";
    ASSERT_EQ(content.visible.size(), content.rows.size());
    for (std::size_t i = 0; i < content.rows.size(); ++i) {
        EXPECT_EQ(content.visible[i], visibleRow(content.rows[i])) << i;
    }
    EXPECT_TRUE(ui_.messages().empty());
}

// The request fields, as these cases use them, are: site text, kind ("1", "2" or empty for both),
// filter text, whether the filter box is ticked, and whether code order is asked. The filter is
// trimmed and matched without letter case, but only when the box is ticked. A filter of ё matches
// neither Ёлшанка nor the Е names.
TEST_F(MainList, KindFilterAndCodeOrder) {
    const struct {
        const char* name;
        ListRequest request;
        std::vector<std::string> names;
        std::string linf;
    } cases[] = {
        {"standing waters", {"01.01.00.001", "1", "", false, false}, {cp1251("Озеро Белое")}, ""},
        {"no restriction",
         {"01.01.00.001", "", "", false, false},
         {cp1251("абакан"), cp1251("Ёлшанка"), cp1251("Ельня"), cp1251("Жиздра"),
          cp1251("Озеро Белое"), cp1251("ОКА"), cp1251("Ока"), cp1251("Яуза")},
         ""},
        {"filter in small letters",
         {"01.01.00.001", "2", cp1251(" ок "), true, false},
         {cp1251("ОКА"), cp1251("Ока")},
         ""},
        {"filter text without the filter box",
         {"01.01.00.001", "2", cp1251("ок"), false, false},
         {cp1251("абакан"), cp1251("Ёлшанка"), cp1251("Ельня"), cp1251("Жиздра"), cp1251("ОКА"),
          cp1251("Ока"), cp1251("Яуза")},
         ""},
        {"filter without a match",
         {"01.01.00.001", "2", "zz", true, false},
         {},
         cp1251("Нет ВО для фильтра!")},
        {"ё is not folded",
         {"01.01.00.001", "2", cp1251("ё"), true, false},
         {},
         cp1251("Нет ВО для фильтра!")},
        {"code order",
         {"01.01.00.001", "2", "", false, true},
         {cp1251("ОКА"), cp1251("Ока"), cp1251("Яуза"), cp1251("абакан"), cp1251("Ёлшанка"),
          cp1251("Жиздра"), cp1251("Ельня")},
         ""},
    };
    for (const auto& c : cases) {
        MemoryRecords records(siteRows());
        const ListContent content = loadList(records, c.request);
        EXPECT_EQ(namesOf(content), c.names) << c.name;
        EXPECT_EQ(content.filterMessage, c.linf) << c.name;
        // Each listed name has one visible row, except that a filter without a match leaves
        // visible empty while filterMessage carries the notice.
        EXPECT_EQ(content.visible.size(), c.linf.empty() ? c.names.size() : 0u) << c.name;
    }
    EXPECT_TRUE(ui_.messages().empty());
}

// The code order must reuse the exact entries of the name order, only rearranged, and must rebuild
// each visible row from its entry so that the two vectors stay index-aligned.
TEST_F(MainList, CodeOrderKeepsRowListAndVisibleRowsInStep) {
    MemoryRecords records(siteRows());
    const ListContent byName = loadList(records, {"01.01.00.001", "", "", false, false});
    const ListContent byCode = loadList(records, {"01.01.00.001", "", "", false, true});
    for (std::size_t i = 0; i < byCode.rows.size(); ++i) {
        EXPECT_EQ(byCode.visible[i], visibleRow(byCode.rows[i])) << i;
        EXPECT_NE(std::find(byName.rows.begin(), byName.rows.end(), byCode.rows[i]),
                  byName.rows.end())
            << "the rebuilt entry is the entry of the name order: " << i;
    }
    // Codes differing only in category or second type character follow the whole row.
    ASSERT_EQ(byCode.rows.size(), 8u);
    // Key trace: the lake's first type digit is 1, so it precedes every 2x row. The two Ока codes
    // share the first 20 key characters through number 0000000 and differ only after them. Ельня's
    // number 0000005 is the largest, so it comes last.
    EXPECT_EQ(codeOfEntry(byCode.rows[0]), "01010000111104300000060") << "type 1x before 2x";
    EXPECT_EQ(codeOfEntry(byCode.rows[1]), "01010000112104300000001");
    EXPECT_EQ(codeOfEntry(byCode.rows[2]), "01010000112204300000002");
    EXPECT_EQ(codeOfEntry(byCode.rows.back()), "01010000112104300000050");
}

// The message embeds the site text exactly as given, so an empty text leaves two spaces. An empty
// record set also sets siteWithoutRows.
TEST_F(MainList, SiteWithoutRowsIsReported) {
    const struct {
        const char* name;
        std::string siteText;
        std::string message;
    } cases[] = {
        {"empty site text", "", cp1251("По участку  нет водотоков!")},
        {"unknown site", cp1251("09.09.09.009  Нигде"),
         cp1251("По участку 09.09.09.009  Нигде нет водотоков!")},
        {"past every code", "99.99.99.999", cp1251("По участку 99.99.99.999 нет водотоков!")},
        {"NEW", "NEW", cp1251("По участку NEW нет водотоков!")},
    };
    for (const auto& c : cases) {
        ui_.clear();
        MemoryRecords records(siteRows());
        const ListContent content = loadList(records, {c.siteText, "2", "", false, false});
        EXPECT_TRUE(content.siteWithoutRows) << c.name;
        EXPECT_TRUE(content.rows.empty()) << c.name;
        ASSERT_EQ(ui_.messages().size(), 1u) << c.name;
        EXPECT_EQ(ui_.messages()[0].text, c.message) << c.name;
    }
    MemoryRecords empty({});
    EXPECT_TRUE(loadList(empty, {"01.01.00.001", "2", "", false, false}).siteWithoutRows);
}

// NEW set to "N" on Яуза's record is shown as Новый. A code that is not in the records returns no
// labels and shows one message.
TEST_F(MainList, DetailsOfTheSelectedRow) {
    auto rows = siteRows();
    rows[0]["NEW"] = "N";
    MemoryRecords records(rows);
    const std::optional<DetailLabels> labels =
        showDetails(records, rowEntry(cp1251("Яуза"), "01010000112104300000010", ""));
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->category, cp1251("Код категории ВО: 1  Естественный"));
    EXPECT_EQ(labels->type, cp1251("Код типа ВО: 21  Река"));
    EXPECT_EQ(labels->volumeNumber, cp1251("№ тома Росгидромета: 04"));
    EXPECT_EQ(labels->volumeVersion, cp1251("Версия тома Росгидромета: 3"));
    EXPECT_EQ(labels->number, cp1251("Номер водного объекта: 0000001"));
    EXPECT_EQ(labels->extra, cp1251("Доп: 0"));
    EXPECT_EQ(labels->location, cp1251("Местоположение: Область"));
    EXPECT_EQ(labels->mouth, cp1251("Куда впадает: Волга"));
    EXPECT_EQ(labels->gvkCode, cp1251("Код ГВК: КАС/1"));
    EXPECT_EQ(labels->newMark, cp1251("Новый"));
    EXPECT_EQ(records.field("ID"), "01010000112104300000010") << "the record stays current";

    EXPECT_FALSE(showDetails(records, rowEntry("X", "01010000112104300000099", "")));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, cp1251("Что-то не то 2 !!!"));
}

// Only kinds 1, 2 and 50 have captions; any other kind gets an empty caption.
TEST_F(MainList, KindCaptions) {
    EXPECT_EQ(listKindCaption("1"), cp1251("Водоемы"));
    EXPECT_EQ(listKindCaption("2"), cp1251("Водотоки"));
    EXPECT_EQ(listKindCaption("50"), cp1251("Моря"));
    EXPECT_EQ(listKindCaption("7"), "");
}

// The sorted result is checked pair by pair. Each neighbour must compare less, or compare equal
// and stand in byte order, so texts that are equal when folded, such as АБВ and абв, still get a
// fixed tie-break. Latin words are included as well.
TEST(RussianCollation, SortsByKeysInRussianOrderAndKeepsByteOrderForTies) {
    std::vector<std::string> texts = {cp1251("яблоко"), cp1251("Ёж"),  cp1251("еж"),
                                      cp1251("Ель"),    cp1251("АБВ"), cp1251("абв"),
                                      "Zebra",          "apple",       cp1251("ёж")};
    toolkit::sortRussian(texts);
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        const int order = toolkit::compareRussian(texts[i], texts[i + 1]);
        EXPECT_TRUE(order < 0 || (order == 0 && texts[i] < texts[i + 1]))
            << toolkit::TrimText(texts[i]) << " before " << texts[i + 1];
    }
    EXPECT_GT(toolkit::compareRussian(cp1251("Ель"), cp1251("ёж")), 0) << "ё sorts with е";
    EXPECT_EQ(toolkit::compareRussian(cp1251("АБВ"), cp1251("абв")), 0) << "letter case is ignored";
    EXPECT_LT(toolkit::compareRussian(cp1251("ёж"), cp1251("жук")), 0) << "ё sorts before ж";
}

}  // namespace
}  // namespace waterbook
