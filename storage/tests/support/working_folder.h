#pragma once

#include <filesystem>

namespace storagetest {

// Runs the process in `folder` for the lifetime of the object, then back in the folder it
// was in before.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace storagetest
