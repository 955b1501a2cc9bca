/*
 * Checks ChooseFile against a recording UI that answers the file request with a preset path and
 * keeps each request it receives. Each test creates a temporary folder holding "Данные", installs
 * the recording UI for its duration, and compares both the returned path and the recorded request
 * in Windows-1251.
 */
#include "toolkit/core/choose_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;

class ChooseFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(fs::path(temp_.path()) / "Данные");
        // Installed once ui_ exists and, as the last member, removed before ui_ is destroyed.
        installed_.emplace(ui_);
    }

    // Windows-1251 path under the temporary folder.
    std::string at(const char* utf8) const { return cp1251(temp_.path() + "/" + utf8); }

    test_support::TempFolder temp_;
    RecordingUi ui_;
    std::optional<ScopedUi> installed_;
};

TEST_F(ChooseFileTest, DefaultPatternGivesTheFolderOfTheChosenFile) {
    ui_.answerFile(at("Данные/svogvr.dbf"));
    // The start path differs from the real folder only in letter case; the "Default" pattern
    // returns the chosen file's folder, trailing slash included.
    EXPECT_EQ(ChooseFile(at("ДАННЫЕ/"), 2, nullptr, "Default"), at("Данные/"));
    ASSERT_EQ(ui_.fileRequests().size(), 1u);
    const FileRequest& request = ui_.fileRequests()[0];
    EXPECT_EQ(request.initialFolder, at("Данные/")) << "start folder found whatever its case";
    EXPECT_EQ(request.filter,
              cp1251("Выполняемые|*.EXE|Dbase|*.DBF;*.DBT;*.MDX|TST|*.TST|REZ|*.REZ"));
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.fileName, "Default");
    EXPECT_EQ(request.kind, FileRequest::Kind::Folder)
        << "only the folder is wanted: an empty one will do";
}

TEST_F(ChooseFileTest, OtherPatternGivesTheFileAndIsOfferedAsLastFilter) {
    ui_.answerFile(at("Данные/x.tst"));
    // Any other pattern returns the chosen file itself, and the start folder is taken from the
    // folder part of old.tst.
    EXPECT_EQ(ChooseFile(at("Данные/old.tst"), 5, nullptr, "*.tst"), at("Данные/x.tst"));
    const FileRequest& request = ui_.fileRequests().at(0);
    EXPECT_EQ(request.filter,
              cp1251("Выполняемые|*.EXE|Dbase|*.DBF;*.DBT;*.MDX|TST|*.TST|REZ|*.REZ|File|*.tst"));
    EXPECT_EQ(request.initialFolder, at("Данные/"));
    EXPECT_EQ(request.fileName, "*.tst");
    EXPECT_EQ(request.kind, FileRequest::Kind::ExistingFile);
}

TEST_F(ChooseFileTest, CancelGivesTheStartPathAndKeepsTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    ui_.answerFile(std::nullopt);
    // On cancel, the given path comes back unchanged, and the start folder is everything up to its
    // last slash even though that folder does not exist.
    EXPECT_EQ(ChooseFile("no/such/folder/x", 1, nullptr, "Default"), "no/such/folder/x");
    EXPECT_EQ(ui_.fileRequests().at(0).initialFolder, "no/such/folder/");
    EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace toolkit
