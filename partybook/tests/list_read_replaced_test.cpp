// The main list read while another process renames new index files over inn.mdx again and
// again: every load gives the whole list or tells the user it could not read it, never a
// shorter or empty list without a word.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "partybook/core/main_window_logic.h"
#include "partybook/demo/directory_file.h"
#include "partybook/demo/synthetic_users.h"
#include "partybook/tests/temp_folder.h"
#include "storage/tests/support/working_folder.h"
#include "toolkit/core/recording_ui.h"

namespace partybook {
namespace {

namespace fs = std::filesystem;

// The index file of the folder's INN.DBF, as the table layer named it.
fs::path indexFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".mdx" || entry.path().extension() == ".MDX") {
            return entry.path();
        }
    }
    return folder / "inn.mdx";
}

// Another workstation that rebuilds the index over and over: a copy of `spare` renamed over
// the index, until it is killed.
[[noreturn]] void replaceIndexForever(const fs::path& index, const fs::path& spare) {
    const fs::path next = spare.parent_path() / "next.tmp";
    for (;;) {
        std::error_code ignored;
        fs::copy_file(spare, next, fs::copy_options::overwrite_existing, ignored);
        fs::rename(next, index, ignored);
    }
}

TEST(ListRead, IndexReplacedAgainAndAgainGivesTheWholeListOrAMessage) {
    testing::TempFolder folder;
    storagetest::WorkingFolder inFolder(folder.folder());
    const std::vector<WaterUser> users = demo::syntheticUsers(3000);
    ASSERT_TRUE(demo::writeDirectory(folder.path() + "/", users));
    const fs::path index = indexFile(folder.folder());
    const fs::path spare = folder.folder() / "spare.tmp";
    fs::copy_file(index, spare);

    toolkit::RecordingUi ui;
    toolkit::ScopedUi installed(ui);
    MainWindowLogic logic({});
    ASSERT_TRUE(logic.startUp());
    const std::size_t all = logic.loadList(false, "").size();
    ASSERT_GT(all, 0u);
    ASSERT_TRUE(ui.messages().empty()) << ui.messages()[0];

    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        replaceIndexForever(index, spare);
    }
    struct EndedWithTheTest {
        pid_t pid;
        ~EndedWithTheTest() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } ended{other};
    int whole = 0;
    int told = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int load = 0; std::chrono::steady_clock::now() < until; ++load) {
        ui.clear();
        const std::size_t rows = logic.loadList(false, "").size();
        if (rows == all) {
            ++whole;
            continue;
        }
        ASSERT_EQ(ui.messages().size(), 1u)
            << "load " << load << " gave " << rows << " of " << all << " rows without a word";
        ++told;
        EXPECT_NE(ui.messages()[0].text.find(folder.path() + "/INN.DBF"), std::string::npos)
            << ui.messages()[0];
    }
    logic.shutdown();
    std::cout << whole << " whole lists, " << told << " loads told the user\n";
}

}  // namespace
}  // namespace partybook
