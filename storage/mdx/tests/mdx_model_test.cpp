// Walk, seek and reverse walk of tags under many inserts and key changes, compared with a
// sorted in-memory model of the same entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "mdx_test_support.h"
#include "storage/mdx/key_expression.h"
#include "storage/mdx/mdx_index.h"
#include "storage/mdx/mdx_tag_check.h"

using namespace storage::mdx;

namespace {

using Entry = std::pair<KeyValue, std::uint32_t>;

// One scenario. expression is compiled against the harness's fields K, V and DT. unique and
// ascending go into the tag definition, and the model gets descending as the negation of
// ascending. operations is the number of random steps the first test runs.
struct Config {
    const char* name;
    const char* expression;
    bool unique;
    bool ascending;
    int operations;
};

// The entries a tag must hold, maintained by the documented rules.
class Model {
  public:
    Model(bool unique, bool descending) : unique_(unique), descending_(descending) {}
    // Every ordering in the model goes through compareKeys with the tag's direction, so "equal"
    // here means equal under that comparison, not byte equality. Less is the default mode; seeks
    // in verify also pass Equal.
    int cmp(const KeyValue& a, const KeyValue& b, PrefixResult p = PrefixResult::Less) const {
        return compareKeys(a, b, p, descending_);
    }
    // Linear scan for the entry that holds both this record and an equal key. A result of
    // entries.size() means there is none, which happens when a unique tag refused the record's
    // key.
    std::size_t find(const KeyValue& key, std::uint32_t record) const {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].second == record && cmp(key, entries[i].first) == 0) {
                return i;
            }
        }
        return entries.size();
    }
    // Skips every entry whose key sorts at or before the new one, so a duplicate lands after all
    // entries already holding its key, whatever its record number: with B(2) and B(5) present,
    // inserting B for record 3 gives B(2), B(5), B(3). On a unique tag, meeting an equal key drops
    // the insert, so the first record to claim a key keeps it.
    void insert(const KeyValue& key, std::uint32_t record) {
        std::size_t at = 0;
        while (at < entries.size() && cmp(key, entries[at].first) >= 0) {
            if (unique_ && cmp(key, entries[at].first) == 0) {
                return;
            }
            ++at;
        }
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {key, record});
    }
    // A null before marks a new record, which is simply inserted. A changed key removes the
    // record's old entry, if it had one, and then inserts the new key. An unchanged key inserts
    // only when the record had no entry, e.g. because a unique tag refused it; insert still
    // refuses if another record holds that key.
    void update(std::uint32_t record, const KeyValue* before, const KeyValue& after) {
        bool due = true;
        if (before != nullptr) {
            const std::size_t found = find(*before, record);
            if (cmp(*before, after) != 0) {
                if (found < entries.size()) {
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(found));
                }
            } else {
                due = found == entries.size();
            }
        }
        if (due) {
            insert(after, record);
        }
    }
    // What a build from all records gives: key order with the tag, then ascending record
    // order (a unique tag keeps the lowest record of a key in either direction).
    void rebuildFrom(const std::vector<KeyValue>& keys) {
        entries.clear();
        // Record numbers are the 1-based positions in keys, as in the table.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            entries.push_back({keys[i], static_cast<std::uint32_t>(i + 1)});
        }
        // Equal keys are put in record order here, unlike insert, which places a new record after
        // the existing equal keys.
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int c = cmp(a.first, b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        // After the sort, the first of each run of equal keys has the lowest record, and only that
        // one is kept.
        if (unique_) {
            std::vector<Entry> kept;
            for (const Entry& e : entries) {
                if (kept.empty() || cmp(e.first, kept.back().first) != 0) {
                    kept.push_back(e);
                }
            }
            entries = kept;
        }
    }
    std::vector<Entry> entries;

  private:
    bool unique_;
    bool descending_;
};

// A view over the string's own buffer, so it must not outlive s.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Applies each operation to both the index and the model over one in-memory table, so the tag can
// be compared with the model at any point.
class Harness {
  public:
    // The fixed seed makes every run draw the same records and steps. The tag is added while the
    // table is still empty, so its entries come only from later updates or the rebuild.
    explicit Harness(const Config& c)
        : config_(c), model_(c.unique, !c.ascending), random_(20261213) {
        table_.fields = mdxtest::layoutOf("K,C,40,0;V,N,12,3;DT,D,8,0;");
        expression_ = KeyExpression::compile(c.expression, table_.fields);
        open({});
        index_->addTag({"T", c.expression, "", c.ascending, c.unique}, table_.visible());
    }

    // Keys of one to six letters over A and B give many duplicates. V is one of 13 values from
    // -3.000 to 3.000 in steps of 0.5. DT stays eight spaces in about one draw in eight; otherwise
    // it is a date in 1990 to 1994 with a day from 1 to 28.
    std::string randomRecord() {
        std::string key;
        const int length = 1 + static_cast<int>(random_() % 6);
        for (int i = 0; i < length; ++i) {
            key += "AB"[random_() % 2];
        }
        char number[16];
        std::snprintf(number, sizeof number, "%.3f", (static_cast<int>(random_() % 13) - 6) * 0.5);
        // Nine bytes hold the eight characters plus the terminating zero that snprintf writes.
        char date[9] = "        ";
        if (random_() % 8 != 0) {
            std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + static_cast<int>(random_() % 5),
                          1 + static_cast<int>(random_() % 12),
                          1 + static_cast<int>(random_() % 28));
        }
        return table_.make({{"K", key}, {"V", number}, {"DT", date}});
    }

    void step() {
        // Kinds 0 to 4 append. Kinds 5 to 8 rewrite a random record with a new one, and kind 9
        // rewrites it with its own bytes, which takes the unchanged-key path. An empty table
        // always appends, since no record number could be drawn.
        const unsigned kind = random_() % 10;
        if (kind < 5 || table_.records.empty()) {
            const std::string record = randomRecord();
            const std::uint32_t r = table_.append(record);
            index_->updateForRecord(r, {}, bytesOf(record));
            model_.update(r, nullptr, expression_.evaluate(bytesOf(record)));
            return;
        }
        // Record numbers are 1-based, so records are indexed at r - 1.
        const std::uint32_t r = 1 + static_cast<std::uint32_t>(random_() % table_.records.size());
        rewrite(r, kind < 9 ? randomRecord() : table_.records[r - 1]);
    }

    void rewrite(std::uint32_t r, const std::string& record) {
        // The old bytes are kept before the overwrite, because both the index and the model need
        // the old key to find the entry to move.
        const std::string before = table_.records[r - 1];
        table_.records[r - 1] = record;
        index_->updateForRecord(r, bytesOf(before), bytesOf(record));
        const KeyValue old = expression_.evaluate(bytesOf(before));
        model_.update(r, &old, expression_.evaluate(bytesOf(record)));
    }

    void rebuild() {
        index_->rebuild(table_.visible());
        std::vector<KeyValue> keys;
        for (const auto& r : table_.records) {
            keys.push_back(expression_.evaluate(bytesOf(r)));
        }
        model_.rebuildFrom(keys);
    }

    // Reopens from the bytes the closed index left in its memory store, so the next verify reads
    // only what was written.
    void reopen() {
        index_->close();
        open(dynamic_cast<MdxMemoryStore&>(index_->store()).bytes());
    }

    void verify(const std::string& when) {
        SCOPED_TRACE(std::string(config_.name) + ", " + when);
        MdxTag& tag = index_->tagAt(0);
        const std::vector<std::string> problems = checkTagTree(tag);
        // The streamed message is evaluated only when the assertion fails, so front() is never
        // called on an empty list.
        ASSERT_TRUE(problems.empty()) << problems.front();
        const auto& expected = model_.entries;
        std::vector<Entry> forward;
        // Record numbers must match exactly; keys only need to compare equal under the tag's
        // comparison.
        for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
            forward.push_back({tag.current()->key, r});
        }
        ASSERT_EQ(forward.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(forward[i].second, expected[i].second) << "walk position " << i;
            ASSERT_EQ(model_.cmp(forward[i].first, expected[i].first), 0) << "walk key " << i;
        }
        std::size_t i = expected.size();
        for (std::uint32_t r = tag.goLast(); r != 0; r = tag.goPrior()) {
            // Checked before the decrement, so a reverse walk longer than the model fails instead
            // of indexing below zero.
            ASSERT_GT(i, 0u);
            ASSERT_EQ(r, expected[--i].second) << "reverse walk position " << i;
        }
        ASSERT_EQ(i, 0u);
        for (int s = 0; s < 60; ++s) {
            // Each probe is the key of a fresh random record; even draws use Less and odd draws
            // use Equal.
            const KeyValue probe = expression_.evaluate(bytesOf(randomRecord()));
            const PrefixResult prefix = s % 2 ? PrefixResult::Equal : PrefixResult::Less;
            std::size_t at = 0;
            // The expected position is the first entry the probe does not sort after. If there is
            // none, the seek must report PastEnd; an equal key must give Found, and anything else
            // Positioned, on that entry's record.
            while (at < expected.size() && model_.cmp(probe, expected[at].first, prefix) > 0) {
                ++at;
            }
            const SeekResult result = tag.seek(probe, RecordCondition::any(), prefix);
            if (at == expected.size()) {
                ASSERT_EQ(result, SeekResult::PastEnd) << "seek " << s;
                continue;
            }
            const bool equal = model_.cmp(probe, expected[at].first, prefix) == 0;
            ASSERT_EQ(result, equal ? SeekResult::Found : SeekResult::Positioned) << "seek " << s;
            ASSERT_EQ(tag.currentRecord(), expected[at].second) << "seek " << s;
        }
    }

    // Public so a test can build records with make and count them for rewrite.
    mdxtest::MemoryTable table_;

  private:
    void open(std::vector<std::uint8_t> bytes) {
        MdxOpenOptions options;
        options.shared = false;
        options.fields = table_.fields;
        index_ = MdxIndex::openStore(std::make_unique<MdxMemoryStore>("t.mdx", std::move(bytes)),
                                     options);
    }

    Config config_;
    Model model_;
    std::mt19937 random_;
    KeyExpression expression_;
    std::unique_ptr<MdxIndex> index_;
};

}  // namespace

TEST(MdxModel, TagsFollowTheModelThroughInsertsKeyChangesRebuildAndReopen) {
    const Config configs[] = {
        {"character, duplicates kept", "K", false, true, 6000},
        {"character, unique", "K", true, true, 1500},
        {"character, descending", "K", false, false, 3000},
        {"numeric", "V", false, true, 3000},
        {"date with empty dates, unique", "DT", true, true, 2000},
    };
    for (const Config& c : configs) {
        Harness h(c);
        // With 1500 operations, the rebuild follows step 750, the reopen follows step 1125, and
        // checks run after step 1000 and at the end.
        for (int op = 1; op <= c.operations; ++op) {
            h.step();
            if (op % 1000 == 0) {
                h.verify("after operation " + std::to_string(op));
            }
            if (op == c.operations / 2) {
                h.rebuild();
                h.verify("after rebuild");
            }
            if (op == c.operations * 3 / 4) {
                h.reopen();
                h.verify("after reopen");
            }
            // A failing ASSERT inside verify only leaves verify, so the loop is left here instead
            // of running on.
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
        h.verify("at the end");
    }
}

TEST(MdxModel, EmptiedLeavesAndBranchesLeaveTheTree) {
    // The operations count is not read here, because the steps are driven directly.
    Harness h({"every key moved to the end", "K", false, true, 0});
    for (int i = 0; i < 2000; ++i) {
        h.step();
    }
    // Rewrites add no records, so this count stays valid through the loop.
    const auto count = static_cast<std::uint32_t>(h.table_.records.size());
    for (std::uint32_t r = 1; r <= count; ++r) {
        // Every record's key becomes ZZZ, which sorts after all A/B keys. Entries therefore leave
        // the earlier leaves one by one until all keys are equal.
        h.rewrite(r, h.table_.make({{"K", "ZZZ"}}));
        if (r % 500 == 0) {
            h.verify("after moving " + std::to_string(r) + " records");
        }
    }
    h.verify("all keys equal");
}
