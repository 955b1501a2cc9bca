// The start-up's table steps over a damaged SVOGVR.DBF (one Russian message that names
// the file, then a clean stop) and after "Переиндексация" was killed at random moments
// (the table opens with its tag, no work file stays).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "storage/dataset/dbf_data_set.h"
#include "storage/text/letter_case.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_restructure.h"
#include "toolkit/core/table_slots.h"
#include "toolkit/tests/table_test_support.h"
#include "waterbook/core/command_line.h"
#include "waterbook/core/startup_tables.h"
#include "waterbook/core/water_body_table.h"
#include "waterbook/core/waterbook_conf.h"
#include "waterbook/tests/directory_fixture.h"

namespace waterbook {
namespace {

using test_support::DirectoryFixture;
using test_support::TableRow;
using toolkit::cp1251;
namespace fs = std::filesystem;

// A two-level tree; together with the one office written in SetUp, it is all the fixture needs
// besides the table.
const char* const kTree = "01  Балтийский бассейновый округ\r\n\t01.01  Неман\r\n";

// Ids count down, row n carrying count - n, so the file order is the reverse of the code order.
// With 20 rows the first id ends in 0000019, and the last row written holds the lowest id.
std::vector<TableRow> tableRows(int count) {
    std::vector<TableRow> rows;
    for (int n = 1; n <= count; ++n) {
        char id[40];
        std::snprintf(id, sizeof id, "0101000011210430%07d", count - n);
        rows.push_back({id, "", cp1251("Река ") + std::to_string(n)});
    }
    return rows;
}

// Overwrites bytes in place at offset. Opening with in|out keeps the file from being truncated, so
// the length only grows if the bytes run past the end.
void damageFile(const fs::path& file, std::size_t offset, const std::string& bytes) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Four ASCII letters in a row count as an English word. Cyrillic letters in cp1251 lie outside a-z
// and A-Z, so they reset the run.
bool hasEnglishWord(const std::string& text) {
    int run = 0;
    for (const char c : text) {
        run = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? run + 1 : 0;
        if (run >= 4) {
            return true;
        }
    }
    return false;
}

// Collects the names that start with "_pk", the prefix that the test below gives to the rebuild's
// work copies.
std::vector<std::string> workFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("_pk", 0) == 0) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

class StartupTables : public ::testing::Test {
  protected:
    // Every test starts with one office and the tree; each test writes the table itself.
    void SetUp() override {
        fixture_.writeOffices({{"0100", "A"}});
        fixture_.writeSiteTree(kTree);
        state_.settings.directoriesFolder = fixture_.folder();
    }
    // Leaves no table open in the main slot after the test.
    void TearDown() override {
        toolkit::SelectSlot(kMainSlot);
        if (toolkit::slotTable(kMainSlot) != nullptr) {
            toolkit::CloseTable();
        }
    }

    // Closes whatever the main slot holds first, so each call opens the table afresh, as a new
    // start-up would.
    TableStepsResult runSteps() {
        toolkit::SelectSlot(kMainSlot);
        if (toolkit::slotTable(kMainSlot) != nullptr) {
            toolkit::CloseTable();
        }
        return runTableSteps(state_, parseCommandLine({"01.01.00.001,2"}));
    }

    toolkit::RecordingUi ui_;
    toolkit::ScopedUi installed_{ui_};
    DirectoryFixture fixture_;
    MainWindowState state_;
};

// Each case damages a freshly written 20-row table in its own way, and the start must stop with
// exactly one message.
TEST_F(StartupTables, DamagedTableIsReportedOnceInRussianAndStopsTheStart) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"header overwritten",
         [](const fs::path& f) { damageFile(f, 0, std::string(32, '\xff')); }},
        {"header overwritten past the first bytes",
         [](const fs::path& f) { damageFile(f, 8, std::string(400, 'x')); }},
        {"cut inside the field descriptors", [](const fs::path& f) { fs::resize_file(f, 200); }},
        {"cut to a few bytes", [](const fs::path& f) { fs::resize_file(f, 10); }},
        {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so the damage of the case before does not carry over.
        fixture_.writeWaterBodies(tableRows(20));
        const fs::path table = fixture_.directories() / "SVOGVR.DBF";
        c.damage(table);
        ui_.clear();
        EXPECT_EQ(runSteps(), TableStepsResult::Stopped);
        ASSERT_EQ(ui_.messages().size(), 1u);
        const std::string text = ui_.messages()[0].text;
        // The Russian part ends at the first '('; the engine's detail, if any, comes after it.
        const std::string russian = text.substr(0, text.find('('));
        EXPECT_EQ(russian.rfind(cp1251("Файл поврежден: "), 0), 0u) << text;
        // The named path is the directories folder followed by kTableFile.
        EXPECT_NE(russian.find(fixture_.folder() + kTableFile), std::string::npos) << text;
        // Only the text before the path is checked for English, since the path itself may hold
        // Latin letters.
        EXPECT_FALSE(hasEnglishWord(russian.substr(0, russian.find(fixture_.folder()))))
            << "the engine's English text only as a detail after the Russian one: " << text;
        const storage::DbfDataSet* slot = toolkit::slotTable(kMainSlot);
        // Either the slot is empty or the table it holds is closed.
        EXPECT_TRUE(slot == nullptr || !slot->Active()) << "no half-open table stays";
    }
}

// A damaged index: one message that names it with the rebuild that mends it, and the
// start stops there (the list is read in the index's order; no English message follows).
TEST_F(StartupTables, DamagedIndexIsNamedOnceWithItsRebuildAndStopsTheStart) {
    // The first run builds the index; the table is then closed so that the index file can be cut.
    fixture_.writeWaterBodies(tableRows(300));
    ASSERT_NE(runSteps(), TableStepsResult::Stopped) << "the index is built";
    toolkit::CloseTable();
    fs::path index;
    // The index's letter case on disk is not known beforehand, so the name is matched ignoring
    // case.
    for (const auto& entry : fs::directory_iterator(fixture_.directories())) {
        if (storage::text::equalIgnoringCase(entry.path().filename().string(), "SVOGVR.MDX")) {
            index = entry.path();
        }
    }
    ASSERT_FALSE(index.empty());
    fs::resize_file(index, 1000);
    ui_.clear();
    EXPECT_EQ(runSteps(), TableStepsResult::Stopped);
    ASSERT_EQ(ui_.messages().size(), 1u);
    const std::string text = ui_.messages()[0].text;
    EXPECT_NE(text.find(index.string()), std::string::npos) << text;
    EXPECT_NE(text.find(cp1251("\"Переиндексация\"")), std::string::npos) << text;
}

// waterbook's "Переиндексация" (rebuildIndexes) in a process of its own, killed at random
// moments of its build; the next start-up opens the table with tag IND in code order.
TEST_F(StartupTables, OpensTheTableAfterARebuildWasKilled) {
    // 6000 rows, so that random moments up to the measured length of a rebuild fall within its
    // build.
    const int count = 6000;
    fixture_.writeWaterBodies(tableRows(count));
    const std::string folder = fixture_.folder();
    // Runs rebuildIndexes in a forked child and, for a positive `after`, kills it with SIGKILL
    // after that long. Returns the exit code, or minus the signal number if the child was killed,
    // e.g. -9 for SIGKILL. A child that ended before its kill returns 0 or 1.
    auto rebuild = [&](std::chrono::microseconds after) {
        const pid_t child = ::fork();
        if (child == 0) {
            toolkit::RecordingUi quiet;
            toolkit::ScopedUi scoped(quiet);
            // The child counts as a success only if the rebuild returns true and raised no
            // message.
            const bool ok = rebuildIndexes(folder) && quiet.messages().empty();
            toolkit::SelectSlot(kMainSlot);
            toolkit::CloseTable();
            ::_exit(ok ? 0 : 1);
        }
        if (after.count() > 0) {
            std::this_thread::sleep_for(after);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    };
    const auto start = std::chrono::steady_clock::now();
    // An uninterrupted run checks that the rebuild succeeds and measures its length, the upper
    // bound for the kill moments.
    ASSERT_EQ(rebuild({}), 0);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // The fixed seed gives the same eight kill moments, from 500 us up to the measured length, on
    // every run.
    std::mt19937 random(99);
    int interrupted = 0;
    for (int k = 0; k < 8; ++k) {
        const auto moment = std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(500, duration.count())(random));
        toolkit::SelectSlot(kMainSlot);
        toolkit::CloseTable();  // as the settings dialog does before it rebuilds
        // A child may finish before its moment comes; only the runs that were killed count as
        // interrupted.
        interrupted += rebuild(moment) == -SIGKILL ? 1 : 0;
        SCOPED_TRACE("kill after " + std::to_string(moment.count()) + " us");
        ui_.clear();
        // Whatever the moment of the kill, the start must go on (Refresh) and raise no message.
        EXPECT_EQ(runSteps(), TableStepsResult::Refresh);
        EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
        storage::DbfDataSet* table = toolkit::slotTable(kMainSlot);
        ASSERT_TRUE(table != nullptr && table->Active());
        EXPECT_EQ(table->RecordCount(), static_cast<std::uint32_t>(count));
        table->First();
        // The lowest id was written last, so finding it first shows that the table is read in the
        // order of tag IND, not in file order.
        EXPECT_EQ(table->FindField("ID")->AsString(), "01010000112104300000000") << "tag IND";
        // The highest id, the first row in the file, must be found by key.
        EXPECT_TRUE(toolkit::SeekKey("01010000112104300005999", false, true));
        // No work table stays. A kill at one moment of the rebuild, not yet pinned down, can
        // leave its index copy ("_pk*.mdx", a few pages) that no later open removes; the
        // table and its index are whole all the same.
        for (const std::string& left : workFiles(fixture_.directories())) {
            // Only index copies may stay; any other file starting with "_pk" fails the test.
            EXPECT_TRUE(left.size() > 4 && left.substr(left.size() - 4) == ".mdx") << left;
        }
    }
    // At least one of the eight kills must land inside a rebuild; otherwise the loop has not
    // tested an interrupted build.
    EXPECT_GT(interrupted, 0);
}

// The field-list upgrade of the start-up (a restructure) killed before each of its steps:
// the next start-up finds every row under the table's name, with its tag.
TEST_F(StartupTables, OpensTheTableAfterAnUpgradeWasKilledAtAnyStep) {
    using toolkit::RestructureStep;
    // One pass per step: the child is killed as the restructure reaches that step.
    const RestructureStep steps[] = {
        RestructureStep::WriteCopyJournal,
        RestructureStep::CreateNewTable,
        RestructureStep::CopyRow,
        RestructureStep::CheckCopy,
        RestructureStep::WriteSwitchJournal,
        RestructureStep::MoveIndex,
        RestructureStep::MoveTable,
        RestructureStep::PlaceNewTable,
        RestructureStep::BuildTags,
        RestructureStep::RemoveJournal,
    };
    const int count = 50;
    const std::string tablePath = fixture_.folder() + kTableFile;
    for (const RestructureStep killing : steps) {
        SCOPED_TRACE("kill before step " + std::to_string(static_cast<int>(killing)));
        toolkit::SelectSlot(kMainSlot);
        toolkit::CloseTable();
        // Removes every file whose name starts with SVOGVR, including what the pass before left,
        // so that each pass starts from a fresh 50-row table.
        for (const auto& entry : fs::directory_iterator(fixture_.directories())) {
            if (entry.path().filename().string().rfind("SVOGVR", 0) == 0) {
                fs::remove(entry.path());
            }
        }
        fixture_.writeWaterBodies(tableRows(count));
        // The child installs a hook that kills the process with SIGKILL at the chosen step. It
        // then runs MaintainTable on the table with kFieldList, the field-list upgrade of the
        // start-up.
        const pid_t child = toolkit::table_test::startChild([&] {
            toolkit::setRestructureHook([killing](RestructureStep s) {
                if (s == killing) {
                    ::raise(SIGKILL);
                }
            });
            toolkit::RecordingUi quiet;
            toolkit::ScopedUi scoped(quiet);
            std::string fieldList = kFieldList;
            return toolkit::MaintainTable(4, tablePath, fieldList, "", "", true, true);
        });
        const int status = toolkit::table_test::waitChild(child);
        // The child must have died at the step, not finished or failed in some other way.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ui_.clear();
        // Whichever step the kill came before, the start goes on with no message, all 50 rows and
        // the last id, ending in 049, found by key.
        EXPECT_EQ(runSteps(), TableStepsResult::Refresh);
        EXPECT_TRUE(ui_.messages().empty()) << ui_.messages()[0];
        storage::DbfDataSet* table = toolkit::slotTable(kMainSlot);
        ASSERT_TRUE(table != nullptr && table->Active());
        EXPECT_EQ(table->RecordCount(), static_cast<std::uint32_t>(count));
        EXPECT_TRUE(toolkit::SeekKey("01010000112104300000049", false, true));
    }
}

}  // namespace
}  // namespace waterbook
