/*
 * Tests SettingsFile, which reads and writes keyed values by section in a settings file and keeps
 * the file's bytes in the single-byte code page. The fixture gives each test a fresh temporary
 * folder, hands SettingsFile cp1251 paths, and reads and writes the raw bytes through the UTF-8
 * form of the same path. The tests cover first creation, reads with defaults, writes that reach
 * the disk at once, file names matched whatever their case, and failures that raise SettingsError.
 */
#include "toolkit/core/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "toolkit/core/cp1251.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
  protected:
    std::string utf8Path(const std::string& name) const { return temp_.path() + "/" + name; }
    // SettingsFile takes its path in cp1251, while the fixture's own streams use the UTF-8 form.
    std::string path(const std::string& name) const { return cp1251(utf8Path(name)); }

    std::string bytesOf(const std::string& name) const {
        std::ifstream in(utf8Path(name), std::ios::binary);
        // Reads in binary mode so that CR LF pairs reach the comparison unchanged.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void putBytes(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the bytes are flushed and the file closed by the end of
        // this statement.
        std::ofstream(utf8Path(name), std::ios::binary) << bytes;
    }
    std::size_t filesInFolder() const {
        // Counts every entry, so a temporary file left by a write would make this 2.
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()));
    }

    test_support::TempFolder temp_;
};

TEST_F(SettingsFileTest, CreatesTheFileWithCrLfLinesInTheGivenOrder) {
    SettingsFile settings(path("test.ini"));
    EXPECT_TRUE(settings.createIfMissing(
        {{"PATH", "SP", cp1251("/данные")}, {"SAVE", "BVU", "-1"}, {"SAVE", "SOTR", ""}}));
    // Sections are separated by a blank line, and an empty value still gives its key line.
    EXPECT_EQ(bytesOf("test.ini"),
              "[PATH]\r\nSP=/\xE4\xE0\xED\xED\xFB\xE5\r\n\r\n[SAVE]\r\nBVU=-1\r\nSOTR=\r\n");
    // The file now exists, so this returns false and writes nothing, as the read below shows.
    EXPECT_FALSE(settings.createIfMissing({{"PATH", "SP", "other"}}));
    EXPECT_EQ(settings.read("PATH", "SP", ""), cp1251("/данные"));
    EXPECT_EQ(filesInFolder(), 1u) << "no temporary file is left behind";
}

TEST_F(SettingsFileTest, ReadsDefaultsForMissingFileAndKeys) {
    SettingsFile settings(path("absent.ini"));
    EXPECT_FALSE(settings.exists());
    EXPECT_EQ(settings.read("SAVE", "BVU", "0"), "0");
    // LF-only lines, a comment line, lower-case names and blanks around the value.
    putBytes("present.ini", "; comment\n[save]\nbvu = 7 \nSOTR=\n");
    SettingsFile present(path("present.ini"));
    EXPECT_EQ(present.read("SAVE", "BVU", "0"), "7") << "LF lines, blanks, any letter case";
    EXPECT_EQ(present.read("SAVE", "OVR", "-1"), "-1") << "missing key";
    EXPECT_EQ(present.read("PATH", "SP", "fallback"), "fallback") << "missing section";
    EXPECT_EQ(present.read("SAVE", "SOTR", "x"), "") << "a present empty value is empty";
}

TEST_F(SettingsFileTest, EveryWriteIsOnDiskAtOnceAndKeepsTheRest) {
    putBytes("keep.ini", "; kept comment\r\n[PATH]\r\nSP=a\r\n\r\n[OTHER]\r\nX=1\r\n");
    SettingsFile writer(path("keep.ini"));
    // The reader exists before the write and still sees its result, so a read does not answer from
    // what was there when the object was built.
    SettingsFile reader(path("keep.ini"));
    writer.write("PATH", "SP", cp1251("Ёж\r\nвторая"));
    // CR and LF each become one blank.
    EXPECT_EQ(reader.read("PATH", "SP", ""), cp1251("Ёж  вторая")) << "line breaks become blanks";
    writer.write("SAVE", "SOTR", cp1251("Иванов"));
    // A rewrite puts a blank line before every section, adds a missing section at the end and
    // keeps the comment.
    EXPECT_EQ(bytesOf("keep.ini"),
              "; kept comment\r\n\r\n[PATH]\r\nSP=" + cp1251("Ёж  вторая") +
                  "\r\n\r\n[OTHER]\r\nX=1\r\n\r\n[SAVE]\r\nSOTR=" + cp1251("Иванов") + "\r\n");
}

TEST_F(SettingsFileTest, FindsAndRewritesTheFileWhateverTheCaseOfItsName) {
    putBytes("PROGRAM.INI", "[SAVE]\r\nBVU=3\r\n");
    SettingsFile settings(path("program.ini"));
    EXPECT_TRUE(settings.exists());
    EXPECT_FALSE(settings.createIfMissing({{"SAVE", "BVU", "0"}}));
    settings.write("SAVE", "OVR", "4");
    // The write goes into the existing upper-case file, with the new key at the end of its
    // section.
    EXPECT_EQ(bytesOf("PROGRAM.INI"), "[SAVE]\r\nBVU=3\r\nOVR=4\r\n");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SettingsFileTest, AFailedWriteThrowsAndNamesTheFile) {
    SettingsFile settings(path("no-folder/test.ini"));
    try {
        settings.write("SAVE", "BVU", "1");
        FAIL() << "write into a missing folder succeeded";
    } catch (const SettingsError& error) {
        // The message carries the path given to SettingsFile.
        EXPECT_NE(std::string(error.what()).find("no-folder/test.ini"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace toolkit
