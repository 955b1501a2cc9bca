// The work folders of the imports, with real processes as their owners: the folder of an
// import that died goes at the next import; a folder in use, or one whose owner has not
// finished claiming it, stays.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "temp_folder.h"
#include "toolkit/core/import_work_folder.h"

namespace {

namespace fs = std::filesystem;
using toolkit::ImportWorkFolder;
using toolkit::test_support::TempFolder;

constexpr char kPrefix[] = "T-import-";

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string nameOf(const std::string& workPath) {
    return fs::path(workPath).parent_path().filename().string();
}

// An import in a process of its own: it makes its work folder, tells the folder's name,
// and then either dies at once (no clean-up runs) or keeps the folder until released.
class ImportProcess {
  public:
    ImportProcess(const std::string& directories, bool dies) : dies_(dies) {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            int status = 0;
            try {  // the child never returns into the test framework
                ImportWorkFolder work(directories, kPrefix);
                const std::string name = nameOf(work.path()) + "\n";
                status = ::write(toParent[1], name.data(), name.size()) ==
                                 static_cast<ssize_t>(name.size())
                             ? 0
                             : 1;
                if (dies) {
                    ::_exit(status);  // as a killed import: the folder stays, its lock goes
                }
                char go = 0;
                status |= ::read(toChild[0], &go, 1) == 1 ? 0 : 2;
            } catch (...) {
                status = 3;
            }
            ::_exit(status);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        release_ = toChild[1];
        char c = 0;
        while (::read(toParent[0], &c, 1) == 1 && c != '\n') {
            folder_ += c;
        }
        ::close(toParent[0]);
    }
    ~ImportProcess() { finish(); }
    ImportProcess(const ImportProcess&) = delete;
    ImportProcess& operator=(const ImportProcess&) = delete;

    const std::string& folder() const { return folder_; }

    // Releases a waiting import and returns its exit status.
    int finish() {
        if (pid_ <= 0) {
            return status_;
        }
        if (!dies_) {  // a process that died has no reader left: writing would raise SIGPIPE
            const char go = 1;
            [[maybe_unused]] const auto written = ::write(release_, &go, 1);
        }
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

  private:
    bool dies_;
    pid_t pid_ = 0;
    int release_ = -1;
    int status_ = -1;
    std::string folder_;
};

TEST(ImportWorkFolder, FoldersOfDeadImportsGoAtTheNextImportOthersStay) {
    TempFolder temp;
    const std::string directories = temp.path() + "/";

    ImportProcess running(directories, false);
    ImportProcess dead(directories, true);
    ASSERT_EQ(dead.finish(), 0);
    ASSERT_FALSE(dead.folder().empty());
    ASSERT_FALSE(running.folder().empty());
    ASSERT_TRUE(entries(temp.path()).count(dead.folder())) << "a dead import's folder stays";

    // Folders that must stay: an owner between creating its lock file and claiming it,
    // one without a lock file, and a dead import of another kind.
    const std::string unclaimed = std::string(kPrefix) + "unclaimed";
    fs::create_directory(temp.path() + "/" + unclaimed);
    writeFile(temp.path() + "/" + unclaimed + "/import.lck", "");
    const std::string noLockFile = std::string(kPrefix) + "nolockfile";
    fs::create_directory(temp.path() + "/" + noLockFile);
    const std::string otherKind = "U-import-dead";
    fs::create_directory(temp.path() + "/" + otherKind);
    writeFile(temp.path() + "/" + otherKind + "/import.lck", "1");
    writeFile(temp.path() + "/" + std::string(kPrefix) + "file", "not a folder");

    std::string own;
    {
        ImportWorkFolder work(directories, kPrefix);
        own = nameOf(work.path());
        const std::set<std::string> after = entries(temp.path());
        EXPECT_FALSE(after.count(dead.folder())) << "the dead import's folder is removed";
        for (const std::string& kept : {running.folder(), unclaimed, noLockFile, otherKind,
                                        std::string(kPrefix) + "file", own}) {
            EXPECT_TRUE(after.count(kept)) << kept << " stays";
        }
        EXPECT_EQ(after.size(), 6u);
    }
    EXPECT_FALSE(entries(temp.path()).count(own)) << "the folder goes with the import";

    EXPECT_EQ(running.finish(), 0);
    EXPECT_FALSE(entries(temp.path()).count(running.folder()))
        << "an import that ends removes its folder";
    EXPECT_EQ(entries(temp.path()).size(), 4u);
}

TEST(ImportWorkFolder, MoveInPlaceReplacesAnIndexOfAnyLetterCaseAndMovesTheTableLast) {
    TempFolder temp;
    const std::string directories = temp.path() + "/";
    writeFile(directories + "t.MDX", "stale index");
    ImportWorkFolder work(directories, kPrefix);
    writeFile(work.path() + "T.DBF", "new table");
    writeFile(work.path() + "T.mdx", "new index");

    work.moveInPlace("T.DBF");

    EXPECT_EQ(readFile(directories + "t.MDX"), "new index") << "replaced under its own name";
    EXPECT_EQ(readFile(directories + "T.DBF"), "new table");
    EXPECT_FALSE(fs::exists(directories + "T.mdx")) << "no second index of another case";
    EXPECT_EQ(entries(work.path()), std::set<std::string>{"import.lck"});
}

}  // namespace
