// Telling that another program changed a table under a list, and where the list's selection
// goes when the list is read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "toolkit/core/kept_selection.h"
#include "toolkit/core/table_files_stamp.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;

// Truncates, so each call leaves exactly these bytes.
void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(TableFilesStamp, ChangesOfTableOrIndexAreSeen) {
    struct Case {
        const char* name;
        void (*change)(const fs::path& folder);
        bool changed;
    };
    // Each case starts from a fresh folder holding T.DBF and a lower-case t.mdx.
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"a row appended", [](const fs::path& f) { put(f / "T.DBF", "table and more"); }, true},
        {"the index rebuilt", [](const fs::path& f) { put(f / "t.mdx", "other index"); }, true},
        {"a new table renamed over it",
         [](const fs::path& f) {
             put(f / "new", "table");
             // The new file has the same bytes and size as the old one and is still seen as a
             // change.
             fs::rename(f / "new", f / "T.DBF");
         },
         true},
        {"the index removed", [](const fs::path& f) { fs::remove(f / "t.mdx"); }, true},
        {"the table missing for a moment", [](const fs::path& f) { fs::remove(f / "T.DBF"); },
         false},
    };
    for (const Case& each : cases) {
        test_support::TempFolder temp;
        const fs::path folder(temp.path());
        put(folder / "T.DBF", "table");
        put(folder / "t.mdx", "index");
        TableFilesStamp before = stampOfTable((folder / "T.DBF").string());
        // A recent stamp counts as changed once it has aged (see the next test), so without this
        // the "nothing" case could come out true.
        before.recent = false;  // as if taken long after the last write
        each.change(folder);
        EXPECT_EQ(tableChangedSince(before), each.changed) << each.name;
    }
    // A default stamp, taken when no list was read, never reports a change.
    EXPECT_FALSE(tableChangedSince(TableFilesStamp{})) << "no list read";
}

TEST(TableFilesStamp, AStampTooRecentToTrustIsCheckedAgainOnceItHasAged) {
    test_support::TempFolder temp;
    const fs::path table = fs::path(temp.path()) / "T.DBF";
    put(table, "table");
    const TableFilesStamp before = stampOfTable(table.string());
    ASSERT_TRUE(before.table);
    if (!before.table->followsWrites) {
        GTEST_SKIP() << "stamps here may lag whatever their age (Windows): the list is read "
                        "again by its age instead, as on a share";
    }
    ASSERT_TRUE(before.recent);
    EXPECT_FALSE(tableChangedSince(before)) << "nothing to tell yet";
    // a second write within the clock's step could leave the stamp as it was
    while (stampOfTable(table.string()).recent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(tableChangedSince(before));
    // A stamp taken once the file has aged compares unchanged.
    EXPECT_FALSE(tableChangedSince(stampOfTable(table.string())));
}

TEST(TableFilesStamp, OnAShareTheListIsReadAgainOnceItIsOldEnoughWhateverTheStamps) {
    using std::chrono::seconds;
    // A fixed base time, so the cases set each stamp's age through takenAt without touching the
    // real clock.
    const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    // Stamps as a file system gives them: a disk of this machine, or a share, where another
    // workstation's change in place may leave them as they were.
    const auto stamps = [start](bool followsWrites, std::uint64_t size, seconds later) {
        storage::platform::FileStamp file;
        file.size = size;
        file.modifiedNs = 1'000'000'000;
        file.followsWrites = followsWrites;
        TableFilesStamp stamp;
        stamp.tablePath = "/srv/d/T.DBF";
        stamp.table = file;
        stamp.index = file;
        stamp.recent = !followsWrites;  // a share's stamps never tell two writes apart
        stamp.takenAt = start + later;
        return stamp;
    };
    struct Case {
        const char* name;
        TableFilesStamp before;
        TableFilesStamp now;
        bool changed;
    };
    TableFilesStamp tableGone = stamps(false, 100, seconds(60));
    // The index is still there, only the table is gone.
    tableGone.table.reset();
    // On a share, equal stamps count as changed only once the later one is taken kShareRereadAfter
    // after the first: one second short gives false, exactly that gap gives true.
    const Case cases[] = {
        {"local disk, same stamps a minute later", stamps(true, 100, seconds(0)),
         stamps(true, 100, seconds(60)), false},
        {"local disk, a row appended", stamps(true, 100, seconds(0)), stamps(true, 140, seconds(1)),
         true},
        {"share, same stamps, not yet old enough", stamps(false, 100, seconds(0)),
         stamps(false, 100, kShareRereadAfter - seconds(1)), false},
        {"share, same stamps, old enough", stamps(false, 100, seconds(0)),
         stamps(false, 100, kShareRereadAfter), true},
        {"share, a row appended", stamps(false, 100, seconds(0)), stamps(false, 140, seconds(1)),
         true},
        {"share, the table missing for a moment", stamps(false, 100, seconds(0)), tableGone, false},
    };
    for (const Case& each : cases) {
        // Compares two given stamps directly, so the age comes from takenAt and no waiting is
        // needed.
        EXPECT_EQ(filesChanged(each.before, each.now), each.changed) << each.name;
    }
}

TEST(KeptSelection, SameKeyElseNearestListedRow) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* name;
        Keys before;
        std::optional<std::size_t> selected;
        Keys after;
        std::optional<std::size_t> expected;
    };
    // The selected key is looked for first; if it is gone, the nearest old row after it that is
    // still listed, then the nearest before it, then the same place held within the new list.
    // Example: {"a","b","c"} with 2 selected becomes {"x","y"}: no old row is left and 2 is past
    // the end, so 1 is chosen.
    const Case cases[] = {
        {"same key at a new place", {"a", "b", "c"}, 1, {"c", "x", "b"}, 2},
        {"gone: the next row still listed", {"a", "b", "c", "d"}, 1, {"a", "d"}, 1},
        {"gone, and all after it: the row before", {"a", "b", "c"}, 2, {"a", "x"}, 0},
        {"no old row left: the same place", {"a", "b", "c"}, 2, {"x", "y"}, 1},
        {"no selection before: the first row", {}, std::nullopt, {"x"}, 0},
        {"empty list after", {"a"}, 0, {}, std::nullopt},
        {"a repeated key: its first row", {"a", "b"}, 1, {"b", "b"}, 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(keptSelection(each.before, each.selected, each.after), each.expected)
            << each.name;
    }
}

}  // namespace
}  // namespace toolkit
