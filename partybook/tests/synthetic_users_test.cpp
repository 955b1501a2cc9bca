/*
 * Checks demo::syntheticUsers(n). It returns n users followed by one version record with
 * kVersionInn. Each user's ERR letters match the INN, OKPO and OGRN checks. Each kind fits its
 * name and identifier lengths. Repeated INNs appear only as pairs in offices of different
 * administrations, from row 100 onward in INN order.
 */
#include "partybook/demo/synthetic_users.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "partybook/core/identifier_checks.h"
#include "partybook/tests/test_texts.h"

namespace partybook {
namespace {

using testing::u;
using testing::w;

// Compares the start of text with prefix; a text shorter than the prefix gives a mismatch.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The made-up directory the benchmarks load is what it claims to be: ERR tells exactly
// which checks fail, and it holds offices, regions and duplicate INNs.
TEST(SyntheticUsers, MarksMatchTheChecks) {
    const auto users = demo::syntheticUsers(2000);
    ASSERT_EQ(users.size(), 2001u);
    EXPECT_EQ(users.back().INN, kVersionInn);
    std::set<std::string> offices, regions;
    int marked = 0;
    // Stops before the last element, the version record.
    for (std::size_t i = 0; i + 1 < users.size(); ++i) {
        const WaterUser& user = users[i];
        // Each ERR letter is checked both ways: it is present exactly when its check fails.
        const bool innBad = user.ERR.find(w("И")) != std::string::npos;
        EXPECT_EQ(innValid(user.INN, user.TIP), !innBad) << user.INN;
        EXPECT_EQ(okpoValid(user.OKPO), user.ERR.find(w("О")) == std::string::npos) << user.OKPO;
        EXPECT_EQ(ogrnValid(user.OGRN), user.ERR.find(w("Г")) == std::string::npos) << user.OGRN;
        marked += user.ERR.empty() ? 0 : 1;
        offices.insert(user.BVU);
        regions.insert(user.INN.substr(0, 2));
    }
    EXPECT_GT(marked, 20);
    EXPECT_GT(offices.size(), 50u);
    EXPECT_GT(regions.size(), 50u);
}

// The guide's pictures show these users: each looks like a real water user of its kind.
TEST(SyntheticUsers, KindMatchesTheNameAndTheNumbers) {
    const auto users = demo::syntheticUsers(2000);
    const std::string organisationForms[] = {w("ООО \""), w("АО \""),  w("ОАО \""),
                                             w("ЗАО \""), w("МУП \""), w("СНТ \"")};
    std::map<std::string, int> kinds;
    for (std::size_t i = 0; i + 1 < users.size(); ++i) {
        const WaterUser& user = users[i];
        const std::string what = user.INN + " " + u(user.NAME) + " " + u(user.TIP);
        // Kinds are keyed by u(TIP), so the count checks at the end can use plain literals.
        ++kinds[u(user.TIP)];
        const bool organisationName =
            std::any_of(std::begin(organisationForms), std::end(organisationForms),
                        [&](const std::string& form) { return startsWith(user.NAME, form); });
        // A legal entity has an organisation form and 10, 13 and 8 digit INN, OGRN and OKPO. An ИП
        // has a 12-digit INN, a 15-digit OGRN and OKPF 91. An ФЛ has a three-word name, a 12-digit
        // INN and no OGRN or OKPO.
        if (user.TIP == w("ЮЛ")) {
            EXPECT_TRUE(organisationName) << what;
            EXPECT_EQ(user.INN.size(), 10u) << what;
            EXPECT_EQ(user.OGRN.size(), 13u) << what;
            EXPECT_EQ(user.OKPO.size(), 8u) << what;
        } else if (user.TIP == w("ИП")) {
            EXPECT_TRUE(startsWith(user.NAME, w("ИП "))) << what;
            EXPECT_EQ(user.INN.size(), 12u) << what;
            EXPECT_EQ(user.OGRN.size(), 15u) << what;
            EXPECT_EQ(user.OKPF, "91") << what;
        } else {
            ASSERT_EQ(user.TIP, w("ФЛ")) << what;
            EXPECT_FALSE(organisationName || startsWith(user.NAME, w("ИП "))) << what;
            EXPECT_EQ(std::count(user.NAME.begin(), user.NAME.end(), ' '), 2) << what;
            EXPECT_EQ(user.INN.size(), 12u) << what;
            EXPECT_TRUE(user.OGRN.empty() && user.OKPO.empty()) << what;
        }
    }
    EXPECT_GT(kinds["ЮЛ"], 800);
    EXPECT_GT(kinds["ИП"], 400);
    EXPECT_GT(kinds["ФЛ"], 400);
}

// Some water users are entered twice, in offices of two administrations, but the list in
// INN order (the guide's first picture) starts with 100 rows of distinct INNs.
TEST(SyntheticUsers, RepeatedInnsStayOffTheTopOfTheList) {
    for (const std::size_t count : {300u, 2000u}) {
        auto users = demo::syntheticUsers(count);
        // Drops the version record before grouping.
        users.pop_back();
        std::map<std::string, std::vector<const WaterUser*>> byInn;
        for (const WaterUser& user : users) {
            byInn[user.INN].push_back(&user);
        }
        std::size_t row = 0;
        int repeated = 0;
        // The map walks INNs in sorted order, and row counts the rows before each INN. A repeated
        // INN must therefore start at row 100 or later.
        for (const auto& [inn, entries] : byInn) {
            if (entries.size() > 1) {
                ++repeated;
                EXPECT_GE(row, 100u) << count << ": " << inn << " repeats at row " << row;
                ASSERT_EQ(entries.size(), 2u) << inn;
                EXPECT_NE(entries[0]->BVU.substr(0, 2), entries[1]->BVU.substr(0, 2)) << inn;
            }
            row += entries.size();
        }
        // At least count/40 − 1 repeats: 6 for 300 users and 49 for 2000.
        EXPECT_GE(repeated, static_cast<int>(count / 40) - 1) << count;
    }
}

}  // namespace
}  // namespace partybook
