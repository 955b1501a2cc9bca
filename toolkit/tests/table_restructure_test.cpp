// Restructure (MaintainTable mode 4): rows, fields and tags carried over; refusal when a
// backup name is taken; no row lost under an injected failure at every step, a kill of
// the process at every step, and a kill of the command-line tool at random moments.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "storage/dbf/dbf_table_builder.h"
#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"
#include "table_test_support.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_maintenance.h"
#include "toolkit/core/table_restructure.h"

namespace toolkit {
namespace {

using table_test::fromEnvironment;
using table_test::makeWaterTable;
using table_test::rowsOf;
using table_test::runTool;
using table_test::tagsOf;
using test_support::TempFolder;
namespace fs = std::filesystem;

const std::string kNewFields = "ID,C,8,0;NAME,C,20,0;RUS,N,8,2;CUDA,C,1,0;";
const std::vector<std::string> kCompared = {"ID", "NAME", "RUS"};

// Mode 5 of MaintainTable writes the table's field list into `list` in the same "NAME,T,len,dec;"
// form as kNewFields, so the result compares directly with it; messages go to a RecordingUi that
// nothing reads.
std::string fieldListOf(const std::string& path) {
    RecordingUi quiet;
    ScopedUi scoped(quiet);
    std::string list;
    MaintainTable(5, path, list, "", "", true, false);
    return list;
}

// Each test works on WATER.DBF in its own temporary folder, and files_ holds the backup, new-table
// and journal names derived from that path. TearDown clears the hook so that an injected failure
// or kill cannot reach the next test.
class Restructure : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.path() + "/WATER.DBF";
        files_ = restructureFilesOf(path_);
    }
    void TearDown() override { setRestructureHook(nullptr); }

    // The list is copied first because MaintainTable takes it by non-const reference, which is how
    // mode 5 returns a field list.
    bool restructure() {
        std::string list = kNewFields;
        return MaintainTable(4, path_, list, "", "", true, false);
    }

    // Every row is readable under the table's name or its backup name.
    void expectRowsKept(const std::vector<std::string>& rows, const std::string& when) {
        const bool underTable = rowsOf(path_, kCompared) == rows;
        // The backup is checked only when it exists, because rowsOf gives an empty list for a file
        // it cannot open.
        const bool underBackup =
            fs::exists(files_.backupTable) && rowsOf(files_.backupTable, kCompared) == rows;
        EXPECT_TRUE(underTable || underBackup) << when;
    }

    // The finished state: new fields, every row, both tags, no work files.
    void expectRestructured(const std::vector<std::string>& rows, const std::string& when) {
        EXPECT_EQ(fieldListOf(path_), kNewFields) << when;
        EXPECT_EQ(rowsOf(path_, kCompared), rows) << when;
        // Both tags must be present on the restructured table with their old expressions.
        EXPECT_EQ(tagsOf(path_), "IND|ID;NM|NAME;") << when;
        EXPECT_FALSE(fs::exists(files_.newTable)) << when;
        EXPECT_FALSE(fs::exists(files_.journal)) << when;
    }

    // Removes the table, its index, both backups and both work files, so each loop pass starts
    // from a fresh makeWaterTable; fs::remove returns false for a file that is not there.
    void reset() {
        for (const std::string& file : {path_, files_.index, files_.backupTable, files_.backupIndex,
                                        files_.newTable, files_.journal}) {
            fs::remove(file);
        }
    }

    TempFolder folder_;
    std::string path_;
    RestructureFiles files_;
};

TEST_F(Restructure, KeepsRowsAndBothTagsUnderTheirNames) {
    const auto rows = makeWaterTable(path_, 50);
    ::chmod(path_.c_str(), 0660);  // the new files would be created rw-r--r-- under umask 022
    ::chmod(files_.index.c_str(), 0640);
    // The umask is forced to 022 and restored afterwards, so without the carried-over modes the
    // files would come out rw-r--r-- whatever umask the runner has.
    const mode_t umaskBefore = ::umask(022);
    RecordingUi ui;
    ScopedUi scoped(ui);
    ASSERT_TRUE(restructure());
    ::umask(umaskBefore);
    struct stat table {};
    struct stat index {};
    ASSERT_EQ(::stat(path_.c_str(), &table), 0);
    ASSERT_EQ(::stat(files_.index.c_str(), &index), 0);
    EXPECT_EQ(table.st_mode & 07777, 0660u) << "the table keeps its permissions";
    EXPECT_EQ(index.st_mode & 07777, 0640u) << "and so does its index";
    expectRestructured(rows, "restructured");
    EXPECT_EQ(rowsOf(path_, {"CUDA"}).front(), "|") << "the new field starts blank";
    EXPECT_EQ(rowsOf(files_.backupTable, kCompared), rows) << "the backup keeps the old table";
    // The backup keeps the old layout, OLDF included.
    EXPECT_EQ(fieldListOf(files_.backupTable), "ID,C,8,0;NAME,C,20,0;RUS,N,8,2;OLDF,C,3,0;");
    EXPECT_TRUE(fs::exists(files_.backupIndex));
    // Byte 29 is still 0x26, the value makeWaterTable wrote into the old header.
    EXPECT_EQ(table_test::headerByte(path_, 29), 0x26);
    ASSERT_FALSE(ui.progress().empty());
    EXPECT_EQ(ui.progress().back().percent, 100);
    // Record 13 is visible because 13 is not a multiple of 7, so seeking its name on tag NM must
    // land on ID W0000013.
    SelectSlot(1);
    ASSERT_TRUE(OpenTable(path_, "NM"));
    EXPECT_TRUE(SeekKey(cp1251("Река 13"), false, true));
    EXPECT_EQ(FieldText("ID"), "W0000013");
    CloseTable();
    SelectSlot(0);
}

// A file already under the backup name makes restructure refuse with exactly one message naming
// that file; the old backup's text, the table's rows and its layout stay as they were, and no work
// file appears.
TEST_F(Restructure, RefusesWhenABackupNameIsTaken) {
    const auto rows = makeWaterTable(path_, 10);
    std::ofstream(files_.backupTable) << "an older backup";
    RecordingUi ui;
    ScopedUi scoped(ui);
    EXPECT_FALSE(restructure());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, cp1251("Реструктуризация не выполнена: файл ") +
                                         files_.backupTable + cp1251(" уже есть"));
    {
        std::ifstream in(files_.backupTable);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "an older backup");
    }
    EXPECT_EQ(rowsOf(path_, kCompared), rows);
    EXPECT_EQ(fieldListOf(path_), "ID,C,8,0;NAME,C,20,0;RUS,N,8,2;OLDF,C,3,0;");
    EXPECT_FALSE(fs::exists(files_.newTable));
    EXPECT_FALSE(fs::exists(files_.journal));
}

// The steps tried one by one by the failure and kill tests; Finished is added only in the kill
// test.
const RestructureStep kSteps[] = {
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

// For each step a fresh 40-row table is built, and the hook throws an Io DbfError when that step
// is reached, so every step gets its own failing run followed by a recovery run.
TEST_F(Restructure, InjectedFailureAtEveryStepLosesNoRow) {
    for (const RestructureStep failing : kSteps) {
        const std::string when = "failure before step " + std::to_string(int(failing));
        reset();
        const auto rows = makeWaterTable(path_, 40);
        RecordingUi ui;
        ScopedUi scoped(ui);
        int copied = 0;
        setRestructureHook([&](RestructureStep s) {
            // Short-circuit keeps the counter to CopyRow only: for any other step `s != CopyRow`
            // is true and copied is untouched, while for CopyRow ++copied runs on each call, so
            // the throw comes on the 20th row copied rather than the first.
            if (s == failing && (s != RestructureStep::CopyRow || ++copied == 20)) {
                throw storage::DbfError(storage::DbfErrorKind::Io, "injected failure");
            }
        });
        const bool first = restructure();
        setRestructureHook(nullptr);
        expectRowsKept(rows, when);
        // The first run may still report success; a false result must come with at least one
        // message.
        if (!first) {
            EXPECT_FALSE(ui.messages().empty()) << when << ": a failure is reported";
        }
        // Whatever state the first run left, a second run without the hook must finish the
        // restructure completely.
        EXPECT_TRUE(restructure()) << when << ": second run";
        expectRestructured(rows, when);
    }
}

// The same steps plus Finished, each run in a forked child that raises SIGKILL at that step (again
// the 20th CopyRow call), so no catch block or destructor in the restructure gets to run.
TEST_F(Restructure, KillAtEveryStepLosesNoRow) {
    std::vector<RestructureStep> steps(std::begin(kSteps), std::end(kSteps));
    steps.push_back(RestructureStep::Finished);
    for (const RestructureStep killing : steps) {
        const std::string when = "kill before step " + std::to_string(int(killing));
        reset();
        const auto rows = makeWaterTable(path_, 40);
        // The hook and UI are set inside the child, so the parent's hook stays null for the second
        // run.
        const pid_t child = table_test::startChild([&] {
            int copied = 0;
            setRestructureHook([&](RestructureStep s) {
                if (s == killing && (s != RestructureStep::CopyRow || ++copied == 20)) {
                    ::raise(SIGKILL);
                }
            });
            RecordingUi quiet;
            ScopedUi scoped(quiet);
            return restructure();
        });
        const int status = table_test::waitChild(child);
        // A child that exits normally means its step was never reached, which fails this check.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when;
        expectRowsKept(rows, when);
        RecordingUi ui;
        ScopedUi scoped(ui);
        EXPECT_TRUE(restructure()) << when << ": second run";
        expectRestructured(rows, when);
    }
}

// WD_RESTRUCTURE_ROWS and WD_RESTRUCTURE_KILLS make it the large run (1,000,000 rows).
TEST_F(Restructure, ToolKilledAtRandomMomentsLosesNoRow) {
    // The defaults of 20000 rows and 3 kills are used unless the environment variables are set.
    const std::uint32_t rowCount = fromEnvironment("WD_RESTRUCTURE_ROWS", 20000);
    const std::uint32_t kills = fromEnvironment("WD_RESTRUCTURE_KILLS", 3);
    const auto rows = makeWaterTable(path_, rowCount);
    // The original table and index are saved before the first run, so restore() can put them back
    // before each killed run. It removes every file first because fs::copy_file throws when the
    // target already exists.
    const std::string saved = folder_.path() + "/saved";
    fs::create_directory(saved);
    for (const std::string& file : {path_, files_.index}) {
        fs::copy_file(file, saved + "/" + fs::path(file).filename().string());
    }
    auto restore = [&] {
        reset();
        for (const auto& entry : fs::directory_iterator(saved)) {
            fs::copy_file(entry.path(), folder_.path() + "/" + entry.path().filename().string());
        }
    };
    // The uninterrupted run is timed so that kill moments can be drawn from its length.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runTool({"restructure", path_, kNewFields}, {}), 0);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    expectRestructured(rows, "uninterrupted run");
    // After a finished run the backups are in place, so the tool must refuse with exit status 3.
    EXPECT_EQ(runTool({"restructure", path_, "ID,C,9,0;"}, {}), 3) << "backups in the way";

    // The fixed seed repeats the sequence of draws; the moments still scale with the measured
    // duration.
    std::mt19937 random(12345);
    std::uint32_t interrupted = 0;
    for (std::uint32_t k = 0; k < kills; ++k) {
        restore();
        // within the first 80% of an uninterrupted run, so that the kill lands mid-work
        const auto moment = std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(1000, duration.count() * 8 / 10)(random));
        const int status = runTool({"restructure", path_, kNewFields}, moment);
        // A tool that finished before its moment exits normally and is not counted.
        interrupted += status == -SIGKILL ? 1 : 0;
        const std::string when = "kill after " + std::to_string(moment.count()) + " us (status " +
                                 std::to_string(status) + ")";
        std::cerr << when << "\n";
        expectRowsKept(rows, when);
        EXPECT_EQ(runTool({"restructure", path_, kNewFields}, {}), 0) << when;
        expectRestructured(rows, when);
    }
    EXPECT_GT(interrupted, 0u) << "no kill landed while the tool was working";
    restore();
    {
        // While another process holds the table open, reindex must exit with 3. Once the holder's
        // scope ends it is released, and the reindex then succeeds and both tags are back.
        table_test::TableHolder holder(path_);
        ASSERT_TRUE(holder.opened());
        EXPECT_EQ(runTool({"reindex", path_}, {}), 3) << "DB03 while another process has it";
    }
    EXPECT_EQ(runTool({"reindex", path_}, {}), 0);
    EXPECT_EQ(tagsOf(path_), "IND|ID;NM|NAME;");
}

}  // namespace
}  // namespace toolkit
