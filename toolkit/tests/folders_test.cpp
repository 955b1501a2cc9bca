/*
 * Checks three helpers. workingDirectory gives the current folder converted by cp1251 with no
 * trailing separator, so the root comes back empty. withTrailingSeparator adds the platform
 * separator only when the path does not already end in a slash or backslash. programArguments
 * drops argv[0] and converts each remaining argument.
 */
#include "toolkit/core/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/platform/folder_separator.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/program_arguments.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

TEST(Folders, WorkingDirectoryIsWindows1251WithoutTrailingSeparator) {
    test_support::TempFolder temp;
    // A Cyrillic folder name, so the expected value differs from the raw path and the conversion
    // is really checked.
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "Данные";
    std::filesystem::create_directories(folder);
    {
        test_support::WorkingFolder working(folder.string());
        EXPECT_EQ(workingDirectory(), cp1251(folder.string()));
    }
    // "/" loses its only character as the trailing separator and leaves the empty string.
    test_support::WorkingFolder root("/");
    EXPECT_EQ(workingDirectory(), "");
}

TEST(Folders, WithTrailingSeparator) {
    EXPECT_EQ(withTrailingSeparator("/data"),
              std::string("/data") + storage::platform::folderSeparator());
    EXPECT_EQ(withTrailingSeparator("/data/"), "/data/");
    EXPECT_EQ(withTrailingSeparator("C:\\DATA\\"), "C:\\DATA\\")
        << "either separator ends a folder";
    // An empty path gets no separator at all.
    EXPECT_EQ(withTrailingSeparator(""), "");
}

TEST(ProgramArguments, AreWindows1251WithoutTheProgramName) {
    const char* argv[] = {"program", "01.01.00.001,2", "Река", "漢"};
    // "漢" has no counterpart in the expected encoding and is expected back as "?".
    const std::vector<std::string> expected = {"01.01.00.001,2", cp1251("Река"), "?"};
    EXPECT_EQ(programArguments(4, argv), expected);
    // With argc 1 only the program name is present, and it is dropped.
    EXPECT_TRUE(programArguments(1, argv).empty());
}

}  // namespace
}  // namespace toolkit
