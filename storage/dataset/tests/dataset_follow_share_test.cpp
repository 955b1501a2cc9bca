// A reader on one workstation following a writer on another, through the two mounts of a
// share. The writer (a process through mount A) takes its steps a round at a time: it
// appends rows, rewrites a row's name in place or changes a row's key, each through a
// dataset as the programs keep one, and lets go of its locks after each. The reader (this
// process, through mount B, with its dataset open all along) then seeks the keys of each
// step of the round and goes to its record by number until it sees every step, and only
// then lets the writer go on.
//
// What it sees must never be wrong: a key that leads to another record, a record whose
// fields are not the ones a step wrote, a name of a version never written, a row that is
// there not found by its key (the old key or the new one); nor may a look end in an error. Seeing a
// step late is allowed where the mount's caches make that unavoidable, within the time the mount
// keeps attributes and two seconds more; the longest wait of each kind of step is printed.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "share_test_support.h"
#include "storage/platform/engine_error.h"
#include "storage/tests/child_process.h"
#include "storage/tests/support/whole_file.h"

namespace sharetest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(120);
constexpr int kInitialRows = 40;

enum class Kind { Append, Rename, Rekey };
constexpr const char* kKindNames[] = {"append", "rewrite of the name", "change of the key"};

// One step of the writer: record `record` (from 1) goes from row `before` to row `after`
// (`before` empty for an append).
struct Step {
    Kind kind = Kind::Append;
    std::uint32_t record = 0;
    Row before;
    Row after;
};
using Round = std::vector<Step>;

std::vector<Row> initialRows() {
    std::vector<Row> rows;
    for (int n = 0; n < kInitialRows; ++n) {
        rows.push_back({idOf('S', n)});
    }
    return rows;
}

// How many rounds of how many steps a run takes: one step a round where each step is seen at
// once, more where the mount keeps a file's data until a lock or its attributes tell it of
// a change (each round may then take the whole attribute time).
struct Rounds {
    int count;
    int steps;
};
Rounds roundsOf(const ShareConfiguration& configuration) {
    if (configuration.options.find("data_cache=lock") == std::string::npos) {
        return {200, 1};
    }
    return attributeTimeout(configuration) > 5 ? Rounds{1, 8} : Rounds{12, 1};
}

// The rounds both processes take from the same plan: appends, and rewrites of records
// chosen at random among those there were before the round, half of them of the name, half
// of the key (a new first letter: the digits keep every key unique). No record changes
// twice in a round.
std::vector<Round> plan(Rounds shape) {
    std::vector<Row> rows = initialRows();
    std::vector<Round> rounds;
    std::uint32_t random = 12345;
    int k = 0;
    for (int r = 0; r < shape.count; ++r) {
        Round round;
        std::set<std::uint32_t> touched;
        const auto before = static_cast<std::uint32_t>(rows.size());
        for (int s = 0; s < shape.steps; ++s, ++k) {
            Step step;
            step.kind = k % 4 == 1 ? Kind::Rename : k % 4 == 3 ? Kind::Rekey : Kind::Append;
            if (step.kind == Kind::Append) {
                rows.push_back({idOf('N', static_cast<int>(rows.size()))});
                step.record = static_cast<std::uint32_t>(rows.size());
                step.after = rows.back();
            } else {
                do {
                    random = random * 1103515245u + 12345u;
                    step.record = (random >> 8) % before + 1;
                } while (!touched.insert(step.record).second);
                Row& row = rows[step.record - 1];
                step.before = row;
                if (step.kind == Kind::Rename) {
                    ++row.version;
                } else {
                    row.id[0] = row.id[0] == 'A' ? 'Z' : static_cast<char>(row.id[0] - 1);
                }
                step.after = row;
            }
            round.push_back(step);
        }
        rounds.push_back(round);
    }
    return rounds;
}

// Child: takes the rounds of the plan (SHARE_ROUNDS of SHARE_STEPS steps) through a
// dataset on SHARE_FOLDER, one each time the reader has seen the one before
// (SHARE_SIGNALS/seen-R), telling it of each (SHARE_SIGNALS/done-R).
TEST(DataSetFollowShareChild, DISABLED_Write) {
    const std::string signals = env("SHARE_SIGNALS");
    auto table = openIndexed(env("SHARE_FOLDER"));
    const std::vector<Round> rounds =
        plan({std::stoi(env("SHARE_ROUNDS")), std::stoi(env("SHARE_STEPS"))});
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (const Step& step : rounds[r]) {
            try {
                if (step.kind == Kind::Append) {
                    appendRow(*table, step.after);
                    continue;
                }
                ASSERT_TRUE(table->Find(step.before.id, true, false)) << step.before.id;
                ASSERT_EQ(table->RecNo(), step.record);
                table->Edit();
                table->Fields(0).SetAsString(step.after.id);
                table->Fields(2).SetAsString(nameOf(step.after.id, step.after.version));
                table->Post();
            } catch (const storage::DbfError& error) {
                FAIL() << "round " << r << ", " << step.after.id << ": " << describe(error);
            }
        }
        storagetest::writeText(signals + "/done-" + std::to_string(r), "");
        ASSERT_TRUE(storagetest::waitForFile(signals + "/seen-" + std::to_string(r), kPatience))
            << "the reader never saw round " << r;
    }
}

// What the reader makes of a step at one look.
enum class Look { NotYet, Seen, Wrong };

// One look at `step` through the reader's dataset: whether both its key and its record
// number show the step done, or not yet (the record as it was before, or the key and the
// record not agreeing yet), or something the record never was (`wrong` says what).
Look look(storage::DbfDataSet& reader, const Step& step, std::string& wrong) {
    // The version of the row that the key leads to; nothing when it leads nowhere, -1 when
    // it leads to something that is neither the record before the step nor after it.
    const auto seek = [&](const Row& row) -> std::optional<int> {
        if (!reader.Find(row.id, true, false)) {
            return std::nullopt;
        }
        if (reader.RecNo() != step.record) {
            wrong = row.id + " leads to record " + std::to_string(reader.RecNo());
            return -1;
        }
        for (const int version : {step.before.version, step.after.version}) {
            if (holdsRow(reader, row.id, version)) {
                return version;
            }
        }
        wrong = row.id + " leads to '" + reader.Fields(2).AsString() + "'";
        return -1;
    };
    bool seen = false;
    if (step.kind == Kind::Rekey) {
        const auto old = seek(step.before);
        const auto now = seek(step.after);
        if ((old && *old < 0) || (now && *now < 0)) {
            return Look::Wrong;
        }
        if (!old && !now) {
            wrong = "neither " + step.before.id + " nor " + step.after.id + " found";
            return Look::Wrong;
        }
        seen = now.has_value() && !old.has_value();
    } else {
        const auto found = seek(step.after);
        if (found && *found < 0) {
            return Look::Wrong;
        }
        if (!found && step.kind == Kind::Rename) {
            wrong = step.after.id + " not found, a row that was there all along";
            return Look::Wrong;
        }
        seen = found == step.after.version;
    }
    // The record by its number, past the index.
    storage::DbfHandler& handler = reader.handler();
    try {
        handler.go(static_cast<std::int32_t>(step.record));
    } catch (const storage::DbfError& error) {
        if (step.kind == Kind::Append && error.kind() == storage::DbfErrorKind::Argument) {
            return Look::NotYet;  // "not in the table": beyond the count the reader has
        }
        wrong = "going to record " + std::to_string(step.record) + ": " + describe(error);
        return Look::Wrong;
    }
    if (handler.recordNumber() != step.record || handler.eof()) {
        return Look::NotYet;  // just beyond the count the reader has (end of file)
    }
    const std::string id = handler.text(1);
    const std::string name = handler.text(3);
    const bool before = step.kind != Kind::Append && id == step.before.id &&
                        name == nameOf(step.before.id, step.before.version);
    const bool after = id == step.after.id && name == nameOf(step.after.id, step.after.version);
    if (!before && !after) {
        wrong = "record " + std::to_string(step.record) + " holds '" + id + "', '" + name + "'";
        return Look::Wrong;
    }
    return seen && after ? Look::Seen : Look::NotYet;
}

class DataSetFollowShare : public ShareTest {};

TEST_P(DataSetFollowShare, AReaderSeesEachStepOfAWriterOnAnotherWorkstationAndNothingWrong) {
    // Known limit: a client that keeps a file's data until a lock or the attribute time
    // (data_cache=lock, as NFS does) lets a reader that takes no lock find a key's new entry
    // in the index while its record still reads as before, for up to the attribute time.
    if (GetParam().options.find("data_cache=lock") != std::string::npos) {
        GTEST_SKIP() << "known limit: data cached until a lock; a lockless reader may see the "
                        "index ahead of the record for up to the attribute time";
    }
    const Rounds shape = roundsOf(GetParam());
    makeTable(share().a(), initialRows());
    const std::vector<Round> rounds = plan(shape);
    auto reader = openIndexed(share().b());
    const storagetest::ChildId writer =
        storagetest::spawnChild("DataSetFollowShareChild", "Write",
                                {{"SHARE_FOLDER", share().a()},
                                 {"SHARE_SIGNALS", signals().path()},
                                 {"SHARE_ROUNDS", std::to_string(shape.count)},
                                 {"SHARE_STEPS", std::to_string(shape.steps)}});
    ASSERT_NE(writer, -1);
    // A writer left behind by a failed assertion goes with the test.
    struct Stop {
        storagetest::ChildId child;
        ~Stop() {
            if (child != -1) {
                ::kill(child, SIGKILL);
                storagetest::waitChild(child);
            }
        }
    } stop{writer};

    const auto bound =
        std::chrono::milliseconds(static_cast<long>(attributeTimeout(GetParam()) * 1000) + 2000);
    Clock::duration worst[3] = {};
    int late[3] = {};
    int errors = 0;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        ASSERT_TRUE(
            storagetest::waitForFile(signals().file("done-" + std::to_string(r)), kPatience))
            << "the writer did not take round " << r;
        const auto start = Clock::now();
        std::vector<bool> seen(rounds[r].size(), false);
        for (int looks = 0; std::find(seen.begin(), seen.end(), false) != seen.end(); ++looks) {
            for (std::size_t s = 0; s < rounds[r].size(); ++s) {
                if (seen[s]) {
                    continue;
                }
                const Step& step = rounds[r][s];
                const int kind = static_cast<int>(step.kind);
                const std::string what = std::string(kKindNames[kind]) + " " + step.after.id +
                                         " (round " + std::to_string(r) + ", record " +
                                         std::to_string(step.record) + ")";
                std::string wrong;
                Look result = Look::NotYet;
                try {
                    result = look(*reader, step, wrong);
                } catch (const storage::DbfError& error) {
                    // no answer: the step counts as not seen yet
                    if (++errors <= 5) {
                        ADD_FAILURE() << what << ": " << describe(error);
                    }
                }
                ASSERT_NE(result, Look::Wrong) << what << ": " << wrong;
                const auto waited = Clock::now() - start;
                if (result == Look::Seen) {
                    seen[s] = true;
                    worst[kind] = std::max(worst[kind], waited);
                    late[kind] += looks > 0 ? 1 : 0;
                } else {
                    ASSERT_LE(waited, bound) << what << " not seen after " << looks << " looks";
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        storagetest::writeText(signals().file("seen-" + std::to_string(r)), "");
    }
    stop.child = -1;
    EXPECT_EQ(storagetest::waitChild(writer), 0);
    for (int kind = 0; kind < 3; ++kind) {
        std::cout << GetParam().name << ": " << kKindNames[kind] << ": longest wait "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(worst[kind]).count()
                  << " ms, seen late " << late[kind] << " times\n";
    }
    EXPECT_EQ(errors, 0) << "looks that ended in an error";
}

INSTANTIATE_TEST_SUITE_P(Configurations, DataSetFollowShare,
                         ::testing::ValuesIn(lockingConfigurations()), configurationName);

}  // namespace
}  // namespace sharetest
