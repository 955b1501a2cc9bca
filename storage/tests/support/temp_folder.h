#pragma once

#include <filesystem>
#include <string>

// A fresh folder of a test.
namespace storagetest {

// A new, empty folder under the system's temporary folder (TMPDIR where set), named
// "`prefix`-<process>-<counter>-<random>", removed with everything in it when the object
// goes, whatever the outcome of the test.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as the engine and the programs keep paths, without a separator at the end
    // (ASCII, so the same in Windows-1251).
    const std::string& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The path of `name` in the folder.
    std::string file(const std::string& name) const;

  private:
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace storagetest
