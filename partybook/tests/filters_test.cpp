/*
 * Tests the two filter boxes of the main list, administration and region, and how their choice is
 * saved as text and read back. Choosing in one box clears the other, and the region box can list
 * its items by code or by name. filterStateText turns the boxes into a short text. restoreFilters
 * rebuilds them from that text, a separate administration value and a start-up argument, and
 * reports a value that is not a number through the installed UI.
 */
#include <gtest/gtest.h>

#include "partybook/core/filter_boxes.h"
#include "partybook/core/filter_state.h"
#include "partybook/core/fixed_lists.h"
#include "partybook/tests/test_texts.h"
#include "toolkit/core/recording_ui.h"

namespace partybook {
namespace {

using testing::u;
using testing::w;

TEST(FilterBoxes, ChoosingInOneBoxClearsTheOther) {
    FilterBoxes boxes;
    // The region is chosen first, so the administration choice below must clear it.
    chooseRegion(boxes, 5);
    chooseAdministration(boxes, 2);
    EXPECT_EQ(boxes.administration, 2);
    EXPECT_EQ(boxes.region, -1);
    // The administration code is the position plus one in two digits: position 2 gives "03",
    // position 14 gives "15".
    EXPECT_EQ(chosenAdministrationCode(boxes), "03");
    EXPECT_EQ(chosenRegionCode(boxes), "");

    chooseRegion(boxes, 76);
    EXPECT_EQ(boxes.administration, -1);
    EXPECT_EQ(chosenAdministrationCode(boxes), "");
    // The region code is the first two characters of the chosen item, so position 76 in code order
    // gives "77".
    EXPECT_EQ(chosenRegionCode(boxes), "77");

    chooseAdministration(boxes, 14);
    EXPECT_EQ(chosenAdministrationCode(boxes), "15");
    clearAdministration(boxes);
    EXPECT_EQ(boxes.administration, -1);
    chooseRegion(boxes, 0);
    clearRegion(boxes);
    EXPECT_EQ(boxes.region, -1);
}

TEST(FilterBoxes, RegionBoxByName) {
    const auto& byCode = regionBoxItems(true);
    EXPECT_EQ(byCode, regionItems()) << "the code order is the order of the list";
    const auto& byName = regionBoxItems(false);
    // Each item in name order is the two-digit code, a blank and the name padded to 80 characters,
    // 83 characters in all.
    ASSERT_EQ(byName.size(), 84u);
    EXPECT_EQ(byName[0], w("22 ") + toolkit::PadRight(w("Алтайский край"), 80));
    EXPECT_EQ(u(byName[1].substr(0, 20)), "28 Амурская область ");
    for (std::size_t i = 0; i < byName.size(); ++i) {
        ASSERT_EQ(byName[i].size(), 83u) << u(byName[i]);
    }
    // "город Москва" among the names in small letters sorts as "Город": between "Вологодская"
    // and "Еврейская" whatever its case.
    std::size_t moscow = 0, vologda = 0, jewish = 0;
    for (std::size_t i = 0; i < byName.size(); ++i) {
        const std::string code = byName[i].substr(0, 2);
        // Keeps the last index whose code matches; codes are unique, so this is the one position
        // that has it.
        moscow = code == "77" ? i : moscow;
        vologda = code == "35" ? i : vologda;
        jewish = code == "79" ? i : jewish;
    }
    EXPECT_LT(vologda, moscow);
    EXPECT_LT(moscow, jewish);

    FilterBoxes boxes;
    chooseRegion(boxes, 0);
    // Switching to name order leaves no region chosen, since a position in one order names another
    // region in the other.
    setRegionOrder(boxes, false);
    EXPECT_EQ(boxes.region, -1) << "re-sorting leaves no region chosen";
    chooseRegion(boxes, 0);
    // Position 0 in name order is Алтайский край with code 22, not the first item in code order.
    EXPECT_EQ(chosenRegionCode(boxes), "22");
}

TEST(FilterState, SavedText) {
    struct StateCase {
        const char* name;
        FilterBoxes boxes;
        const char* text;
    };
    // The saved text is "1,<administration position>" when an administration is chosen, else
    // "2,<region position>,<1 for code order, 0 for name order>", and empty when neither is
    // chosen; the administration wins when both are set.
    const StateCase cases[] = {
        {"nothing chosen", {-1, -1, true}, ""},       {"administration", {4, -1, true}, "1,4"},
        {"region by code", {-1, 10, true}, "2,10,1"}, {"region by name", {-1, 5, false}, "2,5,0"},
        {"administration wins", {0, 3, true}, "1,0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterStateText(c.boxes), c.text) << c.name;
    }
}

struct RestoreCase {
    const char* name;
    // br is saved filter text as filterStateText writes it, bvu is an administration position on
    // its own, and argument is the start-up argument.
    const char* br;
    const char* bvu;
    std::optional<std::string> argument;
    int administration;
    int region;
    bool regionsByCode;
};

TEST(FilterState, RestoredAtStartUp) {
    // BR wins over BVU, which is used only when BR is empty, and BVU is taken as the position as
    // it stands. A numeric argument counts from 1, so "15" selects position 14, and 0 or 16 select
    // nothing. The argument overrides the BR choice, yet the order flag from BR still applies.
    // "NEW" is not a filter. A BR without its order flag gives name order, and a position past the
    // 84 regions selects nothing.
    const RestoreCase cases[] = {
        {"nothing saved", "", "", std::nullopt, -1, -1, true},
        {"administration saved", "1,4", "7", std::nullopt, 4, -1, true},
        {"region by name", "2,5,0", "7", std::nullopt, -1, 5, false},
        {"region by code", "2,5,1", "", std::nullopt, -1, 5, true},
        {"region without order", "2,5", "", std::nullopt, -1, 5, false},
        {"BVU without BR", "", "11", std::nullopt, 11, -1, true},
        {"BVU -1 selects nothing", "", "-1", std::nullopt, -1, -1, true},
        {"argument over BR", "2,5,0", "", "3", 2, -1, false},
        {"argument 15", "", "", "15", 14, -1, true},
        {"argument 0 selects nothing", "1,4", "", "0", -1, -1, true},
        {"argument 16 selects nothing", "", "", "16", -1, -1, true},
        {"NEW is no filter", "1,4", "", "NEW", 4, -1, true},
        {"position beyond the box", "2,90,1", "", std::nullopt, -1, -1, true},
    };
    for (const auto& c : cases) {
        toolkit::RecordingUi ui;
        toolkit::ScopedUi scoped(ui);
        FilterBoxes boxes;
        EXPECT_TRUE(restoreFilters(boxes, c.br, c.bvu, c.argument)) << c.name;
        EXPECT_EQ(boxes.administration, c.administration) << c.name;
        EXPECT_EQ(boxes.region, c.region) << c.name;
        EXPECT_EQ(boxes.regionsByCode, c.regionsByCode) << c.name;
        // A valid restore reports nothing.
        EXPECT_TRUE(ui.messages().empty()) << c.name;
    }
}

TEST(FilterState, NotANumberIsReportedWithItsValue) {
    struct BadCase {
        const char* name;
        const char* br;
        const char* bvu;
        std::optional<std::string> argument;
        const char* value;
    };
    // Each failing value must appear quoted in the error. A trailing blank is kept, not trimmed. A
    // BR of "1" has an empty position. A number past the int range is reported as written.
    const BadCase cases[] = {
        {"argument", "", "", "abc", "abc"},
        {"argument with a trailing blank", "", "", "3 ", "3 "},
        {"BR position", "2,x5,0", "", std::nullopt, "x5"},
        {"BR without position", "1", "", std::nullopt, ""},
        {"BVU", "", "1.5", std::nullopt, "1.5"},
        {"argument too large", "", "", "99999999999", "99999999999"},
    };
    for (const auto& c : cases) {
        toolkit::RecordingUi ui;
        toolkit::ScopedUi scoped(ui);
        FilterBoxes boxes;
        EXPECT_FALSE(restoreFilters(boxes, c.br, c.bvu, c.argument)) << c.name;
        ASSERT_EQ(ui.messages().size(), 1u) << c.name;
        EXPECT_EQ(ui.messages()[0].kind, toolkit::MessageKind::Error) << c.name;
        EXPECT_NE(ui.messages()[0].text.find("\"" + std::string(c.value) + "\""), std::string::npos)
            << c.name << ": " << u(ui.messages()[0].text);
    }
}

}  // namespace
}  // namespace partybook
