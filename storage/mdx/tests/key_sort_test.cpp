// The build sorter: order of keys and record numbers, unique delivery, and runs moved out
// of memory once 32 blocks are full.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "storage/mdx/key_sort.h"
#include "storage/platform/engine_error.h"

using namespace storage::mdx;

namespace {

struct Item {
    KeyValue key;
    std::uint32_t record;
};

// Pulls every item out through next until it reports the end, copying each key and record.
std::vector<Item> drain(KeySort& sort) {
    std::vector<Item> out;
    KeyValue key;
    std::uint32_t record = 0;
    while (sort.next(key, record)) {
        out.push_back({key, record});
    }
    return out;
}

}  // namespace

TEST(KeySort, OrdersKeysThenRecordsWithTheTag) {
    struct Case {
        const char* name;
        bool descending, unique;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"ascending", false, false, {4, 2, 5, 1, 3}},
        {"descending keys, records of a key ascending", true, false, {1, 3, 2, 5, 4}},
        {"ascending unique keeps the lowest record", false, true, {4, 2, 1}},
        {"descending unique keeps the lowest record too", true, true, {1, 2, 4}},
    };
    // record: 1 "B", 2 "AB", 3 "B", 4 "A", 5 "AB" -- "A" < "AB" < "B"
    for (const Case& c : cases) {
        // Keys rank A < AB < B. Ascending gives 4, then 2 5, then 1 3. Descending reverses only
        // the key order, giving 1 3, then 2 5, then 4. Unique keeps the lowest record of each key:
        // 4 2 1 ascending, or 1 2 4 descending.
        KeySort sort('C', 10, c.descending, c.unique);
        const char* keys[] = {"B", "AB", "B", "A", "AB"};
        for (std::uint32_t r = 1; r <= 5; ++r) {
            sort.add(KeyValue::character(keys[r - 1]), r);
        }
        std::vector<std::uint32_t> order;
        for (const Item& i : drain(sort)) {
            order.push_back(i.record);
        }
        EXPECT_EQ(order, c.expected) << c.name;
    }
}

TEST(KeySort, NumbersAndDatesSortByValueAcrossSigns) {
    KeySort sort('N', 12, false, false);
    // The values lie on both sides of zero, so ordering by value must hold across the sign as well
    // as by magnitude.
    const double values[] = {3.5, -2, 0, -0.25, 1e15, -1e15, 0.125};
    for (std::uint32_t r = 0; r < 7; ++r) {
        sort.add(KeyValue::numeric(values[r]), r + 1);
    }
    std::vector<double> out;
    for (const Item& i : drain(sort)) {
        out.push_back(i.key.number);
    }
    EXPECT_EQ(out, (std::vector<double>{-1e15, -2, -0.25, 0, 0.125, 3.5, 1e15}));
}

TEST(KeySort, ManyKeysSpillRunsAndMergeInOrder) {
    constexpr std::uint32_t kCount = 200000;  // 28-byte records: about 4 runs
    KeySort sort('C', 23, false, true);
    std::mt19937 random(7);
    std::vector<std::uint32_t> value(kCount);
    for (std::uint32_t r = 1; r <= kCount; ++r) {
        // Values below 150000 spread over 200000 records repeat, so the unique sort has duplicates
        // to drop.
        value[r - 1] = random() % 150000;
        char key[24];
        // Zero-padding to 23 digits makes byte order agree with numeric order.
        std::snprintf(key, sizeof key, "%023u", value[r - 1]);
        sort.add(KeyValue::character(key), r);
    }
    const std::vector<Item> out = drain(sort);
    EXPECT_GE(sort.runCount(), 4u) << "sorted records were moved out of memory";
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;  // value, lowest record
    for (std::uint32_t r = 1; r <= kCount; ++r) {
        expected.push_back({value[r - 1], r});
    }
    // Sorting the pairs puts the records of one value in ascending order. unique with the
    // first-field test then keeps the first pair of each value, its lowest record, which is what
    // the unique sort should deliver.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [](auto& a, auto& b) { return a.first == b.first; }),
                   expected.end());
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i].record, expected[i].second) << "position " << i;
        ASSERT_EQ(std::stoul(out[i].key.bytes), expected[i].first) << "position " << i;
    }
}

TEST(KeySort, RefusesKeysLongerThan239Bytes) {
    // A length of 239 is accepted and 240 is rejected; the expected message reports 241 for the
    // requested 240.
    EXPECT_NO_THROW(KeySort('C', 239, false, false));
    try {
        KeySort sort('C', 240, false, false);
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "a 240-byte key was accepted";
    } catch (const storage::DbfError& e) {
        EXPECT_STREQ(e.what(), "Sort key length must be 1-240 bytes, is 241");
    }
}
