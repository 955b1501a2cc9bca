// The hand-off file replaced whole: with real files, a real process killed (SIGKILL) at random
// moments of its writes, and work files left by killed writers or held by a running one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "storage/platform/os_file.h"
#include "toolkit/core/hand_off_file.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// Reads in binary mode, so the CRLF endings of the hand-off answers are compared byte for byte.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Four empty CRLF-terminated lines; kChoice below has the same four-line shape filled in.
const std::string kEmpty = "\r\n\r\n\r\n\r\n";
const std::string kChoice = "7701000002\r\nООО Мосводо\r\nЮЛ\r\nадрес первого офиса\r\n";

TEST(HandOffFile, ReplacesTheFileWholeAndLeavesNoWorkFile) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // files in the folder before the write
        // For "SEL_VP.PRM" the write must reuse the existing name in its own letter case rather
        // than add a second file.
        const char* left;                 // the hand-off's name on disk afterwards
    };
    const Case cases[] = {
        {"no file yet", {}, "Sel_VP.prm"},
        {"an earlier choice", {"Sel_VP.prm"}, "Sel_VP.prm"},
        {"the name in another letter case", {"SEL_VP.PRM"}, "SEL_VP.PRM"},
        {"a work file a killed writer left", {"Sel_VP.prm", "Sel_VP.prm.new"}, "Sel_VP.prm"},
    };
    for (const Case& each : cases) {
        TempFolder folder("hand-off");
        for (const std::string& name : each.before) {
            putBytes(folder.folder() / name, "an earlier run's choice\r\n");
        }
        // The second write below checks that an answer already in place is replaced as well as
        // created.
        writeHandOffFile(folder.file("Sel_VP.prm"), kChoice);
        // The set holds exactly one name, so any ".new" work file, whether left by a killed writer
        // or made by this write, must be gone.
        EXPECT_EQ(namesIn(folder.folder()), std::set<std::string>{each.left}) << each.name;
        EXPECT_EQ(bytesOf(folder.folder() / each.left), kChoice) << each.name;
        writeHandOffFile(folder.file("Sel_VP.prm"), kEmpty);
        EXPECT_EQ(bytesOf(folder.folder() / each.left), kEmpty) << each.name;
    }
}

TEST(HandOffFile, AWorkFileAnotherWriterHoldsIsLeftToIt) {
    TempFolder folder("hand-off");
    // The claim on the ".new" file is held for the whole test, standing in for a writer still
    // running.
    std::optional<storage::platform::OsFile> held =
        storage::platform::OsFile::createClaimed(folder.file("Sel_WO.prm.new"));
    ASSERT_TRUE(held.has_value());
    writeHandOffFile(folder.file("Sel_WO.prm"), kEmpty);
    EXPECT_EQ(bytesOf(folder.folder() / "Sel_WO.prm"), kEmpty);
    // Both names remain: the claimed file is not touched, and this write's own work file no longer
    // exists under a separate name.
    EXPECT_EQ(namesIn(folder.folder()), (std::set<std::string>{"Sel_WO.prm", "Sel_WO.prm.new"}))
        << "the other writer's file stays; this write's own went with its rename";
}

TEST(HandOffFile, AMissingFolderRaisesAndCreatesNothing) {
    TempFolder folder("hand-off");
    // A folder that does not exist raises DbfError, and the check after it shows not even a work
    // file was made.
    EXPECT_THROW(writeHandOffFile(folder.file("gone/Sel_VP.prm"), kEmpty), storage::DbfError);
    EXPECT_TRUE(namesIn(folder.folder()).empty());
}

// A writer that hands off the empty answer and the choice by turns until it is killed.
[[noreturn]] void writeByTurns(const std::string& path) {
    // Even turns write kEmpty and odd turns kChoice, so the file keeps switching between two whole
    // answers. The unsigned counter only wraps.
    for (unsigned turn = 0;; ++turn) {
        writeHandOffFile(path, turn % 2 == 0 ? kEmpty : kChoice);
    }
}

TEST(HandOffFile, AKillAtAnyMomentLeavesTheOldOrTheNewAnswerWhole) {
    TempFolder folder("hand-off");
    const std::string path = folder.file("Sel_WO.prm");
    writeHandOffFile(path, kEmpty);
    // A fixed seed makes the kill moments the same on every run.
    std::mt19937 random(20261214);
    // Each kill lands 0 to 20000 microseconds after the fork, somewhere among the writer's many
    // writes.
    std::uniform_int_distribution<int> moment(0, 20000);  // microseconds
    int workFilesLeft = 0;
    for (int kill = 0; kill < 60; ++kill) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child never returns into the test framework; it writes until SIGKILL ends it.
        if (writer == 0) {
            writeByTurns(path);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(writer, SIGKILL);
        // waitpid reaps the child before the file is read, so no write is still under way at the
        // check.
        int status = 0;
        ::waitpid(writer, &status, 0);
        const std::string left = bytesOf(path);
        // Anything but one of the two whole answers, such as a truncated file, fails here and
        // reports its size.
        ASSERT_TRUE(left == kEmpty || left == kChoice)
            << "after kill " << kill << " the file holds " << left.size() << " bytes";
        // Only counted and printed; a work file left behind is allowed as long as the next write
        // clears it.
        workFilesLeft += fs::exists(folder.folder() / "Sel_WO.prm.new") ? 1 : 0;
        // the next completed write removes what the killed one left
        writeHandOffFile(path, kChoice);
        // One completed write after the kill leaves the hand-off file as the folder's only entry.
        ASSERT_EQ(namesIn(folder.folder()), std::set<std::string>{"Sel_WO.prm"})
            << "after kill " << kill;
    }
    std::cout << workFilesLeft << " of 60 kills left a work file\n";
}

}  // namespace
}  // namespace toolkit
