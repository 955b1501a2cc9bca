#include "partybook/demo/synthetic_users.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "partybook/core/identifier_checks.h"
#include "partybook/tests/test_texts.h"

namespace partybook {
namespace {

using testing::w;

// The made-up directory the benchmarks load is what it claims to be: ERR tells exactly
// which checks fail, and it holds offices, regions and duplicate INNs.
TEST(SyntheticUsers, MarksMatchTheChecks) {
    const auto users = demo::syntheticUsers(2000);
    ASSERT_EQ(users.size(), 2001u);
    EXPECT_EQ(users.back().INN, kVersionInn);
    std::map<std::string, int> innCount;
    std::set<std::string> offices, regions;
    int marked = 0;
    for (std::size_t i = 0; i + 1 < users.size(); ++i) {
        const WaterUser& user = users[i];
        const bool innBad = user.ERR.find(w("И")) != std::string::npos;
        EXPECT_EQ(innValid(user.INN, user.TIP), !innBad) << user.INN;
        EXPECT_EQ(okpoValid(user.OKPO), user.ERR.find(w("О")) == std::string::npos) << user.OKPO;
        EXPECT_EQ(ogrnValid(user.OGRN), user.ERR.find(w("Г")) == std::string::npos) << user.OGRN;
        marked += user.ERR.empty() ? 0 : 1;
        ++innCount[user.INN];
        offices.insert(user.BVU);
        regions.insert(user.INN.substr(0, 2));
    }
    EXPECT_GT(marked, 20);
    EXPECT_GT(offices.size(), 50u);
    EXPECT_GT(regions.size(), 50u);
    int duplicated = 0;
    for (const auto& [inn, count] : innCount) {
        duplicated += count > 1 ? 1 : 0;
    }
    EXPECT_GE(duplicated, 40);
}

}  // namespace
}  // namespace partybook
