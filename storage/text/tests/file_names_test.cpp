/*
 * Tests that the name lookup finds files and folders whose names differ from the asked
 * Windows-1251 path only in letter case, and that osPath turns such a path into the system's UTF-8
 * form. For each test the fixture makes its own temporary folder and creates entries there under
 * their UTF-8 names. The at helper turns a relative UTF-8 name into the Windows-1251 path under
 * that folder, which is the form findExisting, exists and osPath take and return.
 */
#include "storage/platform/file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/text/code_page.h"

namespace storage::platform {
namespace {

namespace fs = std::filesystem;

std::string cp1251(const std::string& utf8) {
    return text::utf8ToCp1251(utf8);
}

// A fresh folder of the test's own under the system's temporary folder, removed afterwards
// whatever the outcome. Files are made with their UTF-8 names, as the system sees them.
class FileNames : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing six X's in place, so the string must be writable and end
        // in exactly that suffix; the assertion ends the test if no folder could be made.
        std::string pattern = (fs::temp_directory_path() / "file_names_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // The error_code overload of remove_all does not throw, so a failed cleanup cannot fail a
        // test that passed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void makeFile(const std::string& utf8Relative) {
        const fs::path path = fs::path(root_) / utf8Relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the file exists with its
        // content before the next step.
        std::ofstream(path) << "x";
    }
    void makeFolder(const std::string& utf8Relative) {
        fs::create_directories(fs::path(root_) / utf8Relative);
    }
    // The Windows-1251 path of a name under the test folder.
    std::string at(const std::string& utf8Relative) const {
        // The whole path, root included, goes through utf8ToCp1251, so a character of root_
        // without a 1251 form would become "?" and nothing under it would be found.
        return cp1251(root_ + "/" + utf8Relative);
    }

    std::string root_;
};

TEST_F(FileNames, FindsNamesWhateverTheirCase) {
    makeFile("инн.XLS");
    makeFile("данные/СПРАВКА/svogvr.dbf");
    makeFolder("Сайт");
    struct Case {
        const char* asked;
        const char* onDisk;  // empty: not found
    };
    // Each component is matched on its own: a doubled separator is collapsed, a trailing separator
    // is kept, and a name that is a file cannot act as a folder, whether another component or only
    // a separator follows it.
    const std::vector<Case> cases = {
        {"ИНН.xls", "инн.XLS"},
        {"инн.XLS", "инн.XLS"},
        {"ДАННЫЕ/справка/SVOGVR.DBF", "данные/СПРАВКА/svogvr.dbf"},
        {"Данные//Справка/", "данные/СПРАВКА/"},
        {"сайт/", "Сайт/"},
        {"ИНН.xlsx", ""},
        {"данные/НЕТ/svogvr.dbf", ""},
        {"инн.xls/svogvr.dbf", ""},
        {"ИНН.xls/", ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> found = findExisting(at(c.asked));
        // An empty onDisk means not found, and exists must then agree with findExisting.
        if (*c.onDisk == '\0') {
            EXPECT_FALSE(found.has_value()) << c.asked;
            EXPECT_FALSE(exists(at(c.asked))) << c.asked;
        } else {
            EXPECT_EQ(found, at(c.onDisk)) << c.asked;
            EXPECT_TRUE(exists(at(c.asked))) << c.asked;
        }
    }
}

TEST_F(FileNames, PrefersTheExactName) {
    makeFile("a.dbf");
    makeFile("A.DBF");
    EXPECT_EQ(findExisting(at("a.dbf")), at("a.dbf"));
    EXPECT_EQ(findExisting(at("A.DBF")), at("A.DBF"));
    // With neither name exact, byte order decides: 'A' (0x41) sorts before 'a' (0x61), so "A.dbf"
    // finds A.DBF.
    EXPECT_EQ(findExisting(at("A.dbf")), at("A.DBF")) << "first in byte order when none is exact";
}

TEST_F(FileNames, IgnoresNamesWithoutAWindowsForm) {
    makeFile("漢字.txt");
    // The name on disk has no Windows-1251 form, so it must not match the "?" characters it would
    // convert to.
    EXPECT_FALSE(findExisting(at("??.txt")).has_value());
}

TEST_F(FileNames, OsPathResolvesTheExistingFolderOfANewName) {
    makeFolder("Данные");
    // The part that exists takes its on-disk case and the rest stays as asked, so the missing
    // folder "нет" and the new file name keep their spelling.
    EXPECT_EQ(osPath(at("ДАННЫЕ/Новый.DBF")), root_ + "/Данные/Новый.DBF");
    EXPECT_EQ(osPath(at("ДАННЫЕ/нет/Новый.DBF")), root_ + "/Данные/нет/Новый.DBF");
    makeFile("Данные/инн.XLS");
    EXPECT_EQ(osPath(at("данные/ИНН.xls")), root_ + "/Данные/инн.XLS");
}

TEST_F(FileNames, RelativeNamesStartAtTheWorkingFolder) {
    makeFile("Папка/Файл.TXT");
    const fs::path previous = fs::current_path();
    // Relative names are resolved from the current directory, so the test switches to root_ and
    // restores it before any check.
    fs::current_path(root_);
    const auto found = findExisting(cp1251("ПАПКА/файл.txt"));
    const auto foundDot = findExisting(cp1251("./папка/../ПАПКА/файл.txt"));
    fs::current_path(previous);
    EXPECT_EQ(found, cp1251("Папка/Файл.TXT"));
    // "." and ".." are kept as written while each real name takes its on-disk case.
    EXPECT_EQ(foundDot, cp1251("./Папка/../Папка/Файл.TXT"));
}

TEST(FileNamesEdges, EmptyPathFindsNothing) {
    // An empty path finds nothing and maps to an empty system path, while the root "/" is found as
    // itself.
    EXPECT_FALSE(findExisting("").has_value());
    EXPECT_EQ(osPath(""), "");
    EXPECT_EQ(findExisting("/"), "/");
}

}  // namespace
}  // namespace storage::platform
