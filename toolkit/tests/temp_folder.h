#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace toolkit::test_support {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes, whatever the outcome of the test.
class TempFolder {
  public:
    TempFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("toolkit_" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {  // false when the name is taken
                path_ = candidate.string();
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("cannot create a temporary folder");
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }  // UTF-8 (ASCII) path, no trailing "/"

  private:
    std::string path_;
};

// Runs in a folder for the lifetime of the object and returns to the previous one.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace toolkit::test_support
